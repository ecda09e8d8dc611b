#include "menus/algorithm.h"

namespace eprom {

void NEW_ALG(Program& /*prog*/) {}

}  // namespace eprom
