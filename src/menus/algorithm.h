#pragma once
// Choosing the programming algorithm: Intelligent or Standard pulses.

#include "menus/parms.h"

namespace eprom {

void NEW_ALG(Program& prog);

}  // namespace eprom
