#pragma once
// Messages shown by more than one subsystem.

#include <string_view>

namespace eprom {

// The main menu's answer to a key it does not know; also the file routines' message for DOS
// error code 1.
inline constexpr std::string_view ERR1 = "Invalid function was called$";

}  // namespace eprom
