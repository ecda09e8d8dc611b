#pragma once
// File name entry, and moving the image between the buffer and disk files.

#include "menus/parms.h"

namespace eprom {

void F_FILE(Program& prog);
void LOAD(Program& prog);
void SAVE(Program& prog);

}  // namespace eprom
