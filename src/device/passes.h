#pragma once
// The three reading passes: copy the EPROM into the buffer, blank check, verify.

#include "menus/parms.h"

namespace eprom {

void EPROM_BUF(Program& prog);
void BLANK_TEST(Program& prog);
void VER_EPROM_BUF(Program& prog);

}  // namespace eprom
