#include "files/buffer_tools.h"

namespace eprom {

void CHECK_SUM(Program& /*prog*/) {}
void BIOS(Program& /*prog*/) {}

}  // namespace eprom
