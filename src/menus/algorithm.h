#pragma once
// Choosing the programming algorithm: Intelligent or Standard pulses.

#include <string_view>

#include "common/program_state.h"

namespace eprom {

inline constexpr std::string_view MSG20 =
    "Enter algorithm type\r\n"
    "\r\n"
    "I  Intelligent\r\n"
    "S  Standard$";

// Asks until Esc, I or S; characters come from DOS, so a key without a character code is
// judged as two characters, 0 and then its scan code.
void NEW_ALG(Program& prog);

}  // namespace eprom
