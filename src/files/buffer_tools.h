#pragma once
// Tools on the first 2 KB of the buffer: the checksum and the EXE-to-BIOS move.

#include "menus/parms.h"

namespace eprom {

void CHECK_SUM(Program& prog);
void BIOS(Program& prog);

}  // namespace eprom
