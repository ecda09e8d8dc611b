#pragma once
// Choosing the EPROM type, with the makers' parts that match the highlighted one. The choice
// sets ROM_TYPE, ROM_SIZE and BUFSIZE; it touches neither the card nor the buffer.

#include <cstdint>
#include <string_view>

#include "common/eprom_types.h"
#include "common/program_state.h"

namespace eprom {

inline constexpr std::string_view MSG1 =
    "Enter EPROM type\r\n"
    "\r\n"
    "1 ... 2764   (Vpp=21.0v) 0 - 1FFF\r\n"
    "2 ... 2764A  (Vpp=12.5v) 0 - 1FFF\r\n"
    "3 ... 27128  (Vpp=21.0v) 0 - 3FFF\r\n"
    "4 ... 27128A (Vpp=12.5v) 0 - 3FFF\r\n"
    "5 ... 27256  (Vpp=21.0v) 0 - 7FFF\r\n"
    "6 ... 27256A (Vpp=12.5v) 0 - 7FFF\r\n"
    "7 ... 27512  (Vpp=21.0v) 0 - FFFF\r\n"
    "8 ... MC68701\r\n$";
inline constexpr std::string_view ERR12 = "Invalid EPROM type entered$";

// The type screen: the highlighted type's catalogue below the list, and the digit typed or
// under the bar on Enter selects the type.
void GET_SIZE(Program& prog);
// A key that names no type: a beep, the message, one key, and back to the menu.
void ROM_ERR(Program& prog);

}  // namespace eprom
