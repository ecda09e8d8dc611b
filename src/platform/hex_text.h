#pragma once
// Numbers in hex as the program's messages, records and files write them: upper-case digits,
// at least `digits` of them, more when the value needs them.

#include <cstdint>
#include <string>

namespace eprom {

std::string hex_digits(uint32_t value, int digits);  // hex_digits(0x1F, 4): "001F"
std::string hex_number(uint32_t value, int digits);  // hex_number(0x1F, 4): "0x001F"

}  // namespace eprom
