#include "menus/main_menu.h"

#include <array>

#include "common/console.h"
#include "common/eprom_types.h"
#include "common/highlight.h"
#include "common/messages.h"
#include "menus/operations.h"
#include "platform/dos_console.h"

namespace eprom {

namespace {

constexpr uint8_t kEnter = 0x0D;
constexpr uint16_t kFirstEntry = position(5, 4);

struct Entry {
  char key;  // lower case; the upper case selects the same operation
  void (*operation)(Program&);
};

constexpr std::array<Entry, 13> kDispatch = {{
    {'m', EPROM_TO_BUF},
    {'g', EPROM_TO_DISK},
    {'p', BURN_BUF_EPROM},
    {'j', STORE},
    {'k', DISK_TO_EPROM},
    {'d', DIRECTORY},
    {'e', EXE_TO_BIOS},
    {'h', HARD_COPY},
    {'b', BLK_TEST},
    {'c', CHK_SUM},
    {'s', SELECT_TYPE},
    {'v', VERIFY},
    {'a', ALGORITHM},
}};

uint8_t lower(uint8_t ch) { return (ch >= 'A' && ch <= 'Z') ? static_cast<uint8_t>(ch + 32) : ch; }

void draw_menu(Program& prog) {
  Pc& pc = prog.pc;
  prog.P.ESC_FLAG = 0;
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
  prog.P.CURSOR = kFirstEntry;
  SET_CURSOR(prog, kBarAttribute);
}

}  // namespace

void FUNC_ERR(Program& prog) {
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
    for (bool ran = false; !ran;) {
      NO_CUR(pc);
      const KeyPress key = pc.keyboard.read_key();
      if (key.ascii == 0) {
        GET_SCAN(prog, key.scan);
        continue;
      }
      uint8_t ch = key.ascii;
      if (ch == kEnter) {
        LOCATE(pc, prog.P.CURSOR);
        ch = bios_read_char(pc.video, 0);
      }
      ch = lower(ch);
      if (ch == 'q' || ch == 'x') {
        RET_TO_DOS(prog);
        return 0;
      }
      ran = false;
      for (const Entry& entry : kDispatch) {
        if (entry.key == static_cast<char>(ch)) {
          entry.operation(prog);
          ran = true;
          break;
        }
      }
      if (!ran) FUNC_ERR(prog);
    }
  }
}

}  // namespace eprom
