/*
 * Draws the menu, reads keys until one starts an operation, runs it and draws again, until a quit
 * key ends the loop. The selection lives in prog.P.CURSOR, and Enter reads the character shown
 * there, so the menu text itself says which key an entry stands for.
 */
#include "menus/main_menu.h"

#include "common/console.h"
#include "common/eprom_types.h"
#include "common/highlight.h"
#include "common/messages.h"
#include "common/operation.h"
#include "menus/operations.h"
#include "platform/dos_console.h"

namespace eprom {

namespace {

constexpr uint8_t kEnter = 0x0D;
constexpr uint16_t kFirstEntry = position(5, 4);

void draw_menu(Program& prog) {
  Pc& pc = prog.pc;
  prog.P.ESC_FLAG = 0;
  // The mode comes before the cursor shape, since a BIOS mode set resets it; the fills come before
  // the text, which they would blank.
  bios_set_mode(pc.video, 3);
  bios_set_cursor_shape(pc.video, 0x0F, 0x0F);
  CLR_SCRN(pc);
  bios_fill_window(pc.video, 0, 0, 0, 79, 0x09);
  bios_fill_window(pc.video, 2, 23, 3, 35, 0x0D);
  bios_fill_window(pc.video, 2, 0, 4, 22, 0x02);
  bios_fill_window(pc.video, 4, 0, 19, 79, 0x02);
  bios_fill_window(pc.video, 22, 0, 24, 79, 0x0C);
  LOCATE(pc, position(0, 0));
  dos_write_text(pc, MENU);
  LOCATE(pc, position(2, 23));
  DISP_ROM(prog);
  LOCATE(pc, position(3, 23));
  dos_write_text(pc, prog.P.ALG_TYPE == 0 ? ALG0 : ALG1);
  prog.P.CUR_FLAG = MENU_MODE;
  prog.P.CURSOR_SIZE = 0;
  // Each redraw puts the selection back on the first entry, including after an operation.
  prog.P.CURSOR = kFirstEntry;
  SET_CURSOR(prog, kBarAttribute);
}

}  // namespace

void FUNC_ERR(Program& prog) {
  // Moves only the screen's cursor; prog.P.CURSOR keeps the selection.
  LOCATE(prog.pc, position(23, 4));
  dos_write_text(prog.pc, ERR1);
  BEEP(prog.pc);
}

void RET_TO_DOS(Program& prog) {
  CLR_SCRN(prog.pc);
  bios_set_cursor_shape(prog.pc.video, 0x0D, 0x0D);
  LOCATE(prog.pc, position(0, 0));
}

int MAIN(Program& prog) {
  Pc& pc = prog.pc;
  for (;;) {
    draw_menu(prog);
    for (;;) {  // keys until one runs an operation
      NO_CUR(pc);
      const KeyPress key = pc.keyboard.read_key();
      if (key.ascii == 0) {
        GET_SCAN(prog, key.scan);
        continue;
      }
      uint8_t ch = key.ascii;
      if (ch == kEnter) {
        // The BIOS reads at the screen's cursor, which FUNC_ERR may have left on the message row.
        // The character then passes through the same tests as a typed one.
        LOCATE(pc, prog.P.CURSOR);
        ch = bios_read_char(pc.video, 0);
      }
      if (ch == 'q' || ch == 'Q' || ch == 'x' || ch == 'X') {
        RET_TO_DOS(prog);
        return 0;
      }
      const OperationEntry* entry = operation_with_key(static_cast<char>(ch));
      if (entry == nullptr) {
        FUNC_ERR(prog);
        continue;
      }
      if (prog.operations != nullptr) prog.operations->operation_begins(entry->operation);
      sequence_of(entry->operation)(prog);
      if (prog.operations != nullptr) prog.operations->operation_ends();
      // Leaves only the key loop, so the menu is drawn afresh over whatever the operation showed.
      break;
    }
  }
}

}  // namespace eprom
