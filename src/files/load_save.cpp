#include "files/load_save.h"

namespace eprom {

void F_FILE(Program& /*prog*/) {}
void LOAD(Program& /*prog*/) {}
void SAVE(Program& /*prog*/) {}

}  // namespace eprom
