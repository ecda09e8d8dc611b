/*
 * Asks for the part and turns the operator's key into a go-ahead, passed on through ESC_FLAG.
 */
#include "device/install_prompt.h"

#include "common/console.h"
#include "common/eprom_types.h"
#include "device/card_control.h"
#include "platform/dos_console.h"

namespace eprom {

void CHK_SIZE(Program& prog) {
  Pc& pc = prog.pc;
  INIT_ROM(prog);
  CLR_SCRN(pc);
  LOCATE(pc, position(0, 0));
  dos_write_text(pc, MSG7);
  DISP_ROM(prog);
  dos_write_text(pc, MSG8);
  const KeyPress key = pc.keyboard.read_key();
  if (key.ascii == 0x1B) {
    // Nothing here clears the flag, so it must be clear on entry for another key to go on.
    prog.P.ESC_FLAG = kEscPressed;
    prog.P.outcome = ended(Outcome::kAbandoned);
  }
  CLR_SCRN(pc);
  LOCATE(pc, position(0, 0));
}

bool part_installed(Program& prog) {
  CHK_SIZE(prog);
  return prog.P.ESC_FLAG != kEscPressed;
}

}  // namespace eprom
