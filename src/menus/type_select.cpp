/*
 * Lets the operator pick an EPROM type from a list in which the screen itself holds the data: the
 * digit under the bar is read back from video memory. GET_SIZE draws the list, then takes keys
 * until one names a type, which choose_type receives, or names none, which ends in ROM_ERR.
 */
#include "menus/type_select.h"

#include <array>

#include "common/console.h"
#include "common/eprom_types.h"
#include "common/highlight.h"
#include "common/type_choice.h"
#include "platform/dos_console.h"

namespace eprom {

namespace {

constexpr uint8_t kEnter = 0x0D;
// MSG1 starts on row 0 with a title and a blank line, so type 1 stands on row 2.
constexpr uint16_t kFirstType = position(2, 0);
constexpr uint16_t kCatalogueTop = position(15, 0);

void draw_screen(Program& prog) {
  Pc& pc = prog.pc;
  CLR_SCRN(pc);
  bios_fill_window(pc.video, 0, 0, 12, 79, 0x02);
  bios_fill_window(pc.video, 14, 0, 24, 51, 0x7B);
  prog.P.CUR_FLAG = TYPE_LIST_MODE;
  LOCATE(pc, position(0, 0));
  dos_write_text(pc, MSG1);
  prog.P.CURSOR_SIZE = 0;
  prog.P.CURSOR = kFirstType;
  SET_CURSOR(prog, kBarAttribute);
}

uint8_t char_under_bar(Program& prog) {
  LOCATE(prog.pc, prog.P.CURSOR);
  return bios_read_char(prog.pc.video, 0);
}

}  // namespace

void ROM_ERR(Program& prog) {
  Pc& pc = prog.pc;
  LOCATE(pc, position(11, 0));
  BEEP(pc);
  dos_write_text(pc, ERR12);
  pc.keyboard.read_key();
  CLR_SCRN(pc);
  LOCATE(pc, position(0, 0));
}

void GET_SIZE(Program& prog) {
  Pc& pc = prog.pc;
  draw_screen(prog);
  // A key that is no type's chooses nothing: the record tells so.
  prog.P.outcome = {};
  for (;;) {
    const uint8_t highlighted = char_under_bar(prog);
    LOCATE(pc, kCatalogueTop);
    dos_write_text(pc, eprom_type(highlighted).catalogue);
    NO_CUR(pc);
    const KeyPress key = pc.keyboard.read_key();
    if (key.ascii == 0) {
      GET_SCAN(prog, key.scan);
      continue;
    }
    // Enter takes the digit under the bar; a typed character counts wherever the bar stands.
    const uint8_t ch = key.ascii == kEnter ? char_under_bar(prog) : key.ascii;
    if (!is_type_digit(ch)) {
      ROM_ERR(prog);
      prog.P.outcome = ended(Outcome::kAbandoned);
      return;
    }
    choose_type(prog, eprom_type(ch));
    return;
  }
}

}  // namespace eprom
