#include "hardcopy/listing.h"

namespace eprom {

void H_COPY(Program& /*prog*/) {}

}  // namespace eprom
