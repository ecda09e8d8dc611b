#pragma once
// A count with the words that go with it, in good English: "1 byte", "2 bytes", "1 cell
// differs", "3 cells differ". Every count the program prints goes through here.

#include <cstdint>
#include <string>
#include <string_view>

namespace eprom {

// The count, a blank and `one` when it is 1, `many` otherwise ("0 bytes").
std::string counted(uint64_t n, std::string_view one, std::string_view many);
// The same for a noun that takes an "s": counted(2, "byte") is "2 bytes".
std::string counted(uint64_t n, std::string_view noun);

}  // namespace eprom
