#pragma once
// The line a pass shows at the top of the screen: the address, the device byte and the buffer
// byte.

#include "common/program_state.h"

namespace eprom {

// Writes ADDR_CNT, ROM_DATA and RAM_DATA into MSG13 and shows it at row 0, column 32.
void PRINT_ADDR(Program& prog);

}  // namespace eprom
