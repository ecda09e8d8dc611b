#pragma once
// The line a pass shows at the top of the screen: the address, the device byte and the buffer
// byte.

#include <string_view>

#include "common/program_state.h"

namespace eprom {

// Writes ADDR_CNT, ROM_DATA and RAM_DATA into MSG13 and shows it at row 0, column 32.
void PRINT_ADDR(Program& prog);

// Writes `text` at the cursor as the DOS text output does (up to a "$"), with the same cells and
// cursor after it: straight into video memory as far as the text stays in the cursor's row and
// holds no control character, by teletype from where it would wrap, scroll, ring or move back.
void write_text_in_row(Pc& pc, std::string_view text);

}  // namespace eprom
