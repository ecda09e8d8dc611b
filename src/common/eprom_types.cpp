#include "common/eprom_types.h"

#include "platform/dos_console.h"

namespace eprom {

void DISP_ROM(Program& prog) { dos_write_text(prog.pc, eprom_type(prog.P.ROM_TYPE).name); }

}  // namespace eprom
