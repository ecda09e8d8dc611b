#pragma once
// The directory browser: list, load and delete files.

#include "menus/parms.h"

namespace eprom {

void DISPLAY(Program& prog);

}  // namespace eprom
