#include "menus/type_select.h"

namespace eprom {

void GET_SIZE(Program& /*prog*/) {}

}  // namespace eprom
