#pragma once
// The EPROM listing on the printer.

#include "menus/parms.h"

namespace eprom {

void H_COPY(Program& prog);

}  // namespace eprom
