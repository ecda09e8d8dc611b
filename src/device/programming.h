#pragma once
// Programming the EPROM from the buffer (and, for the MC68701, filling its fixture).

#include "menus/parms.h"

namespace eprom {

void BURN_EPROM(Program& prog);

}  // namespace eprom
