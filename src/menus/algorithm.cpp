#include "menus/algorithm.h"

#include "common/console.h"
#include "platform/dos_console.h"

namespace eprom {

void NEW_ALG(Program& prog) {
  Pc& pc = prog.pc;
  CLR_SCRN(pc);
  LOCATE(pc, position(0, 0));
  dos_write_text(pc, MSG20);
  // Left with Esc, the screen chose nothing: the record tells so.
  prog.P.outcome = {};
  for (;;) {
    NO_CUR(pc);
    switch (dos_read_char(pc)) {
      case 0x1B: prog.P.outcome = ended(Outcome::kAbandoned); return;
      case 'I':
      case 'i': prog.P.ALG_TYPE = 0; return;
      case 'S':
      case 's': prog.P.ALG_TYPE = 1; return;
      default: BEEP(pc); break;
    }
  }
}

}  // namespace eprom
