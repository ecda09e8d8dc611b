#include "files/directory.h"

namespace eprom {

void DISPLAY(Program& /*prog*/) {}

}  // namespace eprom
