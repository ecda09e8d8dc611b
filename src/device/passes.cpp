#include "device/passes.h"

namespace eprom {

void EPROM_BUF(Program& /*prog*/) {}
void BLANK_TEST(Program& /*prog*/) {}
void VER_EPROM_BUF(Program& /*prog*/) {}

}  // namespace eprom
