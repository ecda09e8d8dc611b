#include "device/programming.h"

namespace eprom {

void BURN_EPROM(Program& /*prog*/) {}

}  // namespace eprom
