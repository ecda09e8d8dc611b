#pragma once
// Choosing the EPROM type, with the makers' parts that match the highlighted one.

#include "menus/parms.h"

namespace eprom {

void GET_SIZE(Program& prog);

}  // namespace eprom
