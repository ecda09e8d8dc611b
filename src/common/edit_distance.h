#pragma once
// How far one typed name is from a known one, for the "did you mean" of a mistyped command,
// option, value or part number.

#include <cstddef>
#include <string_view>

namespace eprom {

// The edits (a character put in, left out or changed) between two names, case aside, a swap
// of neighbours counting as one ("raed" for "read", "27265" for "27256").
std::size_t edit_distance(std::string_view a, std::string_view b);

}  // namespace eprom
