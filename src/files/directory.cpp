#include "files/directory.h"

#include <algorithm>
#include <cstring>

#include "common/console.h"
#include "common/highlight.h"
#include "files/directory_actions.h"
#include "files/file_names.h"
#include "files/load_save.h"
#include "platform/dos_console.h"

namespace eprom {

namespace {

constexpr uint8_t kRowsPerColumn = 20;
constexpr uint8_t kColumnStep = 15;
constexpr uint8_t kLastColumn = 60;  // the fifth column; its 20th name is the 100th
constexpr std::size_t kNameCells = 13;

enum class Next { kListAgain, kLeave };

// One key of the listing's key wait; kListAgain after P and D.
Next run_keys(Program& prog) {
  for (;;) {
    NO_CUR(prog.pc);
    const KeyPress key = prog.pc.keyboard.read_key();
    switch (key.ascii) {
      case 0x1B:
      case 'M':
      case 'm': return Next::kLeave;
      case 0x00: GET_SCAN(prog, key.scan); break;
      case 'P':
      case 'p': SET_PATH(prog); return Next::kListAgain;
      case 'D':
      case 'd': DEL_FILE(prog); return Next::kListAgain;
      case 0x0D: LOAD_F_NAME(prog); return Next::kLeave;
      default: break;
    }
  }
}

}  // namespace

void DISPLAY(Program& prog) {
  LineRecord& name = prog.P.FILENM;
  std::fill(name.begin() + 1, name.end(), uint8_t{0});
  std::memcpy(name.data() + kRecordText, "*.*", 3);
  RE_DRW_DIR(prog);
}

void RE_DRW_DIR(Program& prog) {
  Pc& pc = prog.pc;
  PARMS& P = prog.P;
  do {
    P.CUR_FLAG = DIRECTORY_MODE;
    CLR_SCRN(pc);
    bios_fill_window(pc.video, 0, 0, 20, 79, 0x02);
    bios_fill_window(pc.video, 21, 0, 24, 79, 0x09);
    P.CURSOR_SIZE = 0x0B;
    P.CURSOR = position(0, 0);
    pc.files.set_dta(P.DTA.data());
    if (pc.files.find_first(record_name(P.FILENM), 0).ok()) PRINT_NXT_FILE(prog);
    ENDER(prog);
    P.CURSOR = position(0, 0);
    SET_CURSOR(prog, kBarAttribute);
  } while (run_keys(prog) == Next::kListAgain);
}

void PRINT_NXT_FILE(Program& prog) {
  PARMS& P = prog.P;
  do {
    LOCATE(prog.pc, P.CURSOR);
    PRINT(prog);
    uint8_t row = static_cast<uint8_t>(row_of(P.CURSOR) + 1);
    uint8_t col = col_of(P.CURSOR);
    if (row == kRowsPerColumn) {
      if (col == kLastColumn) {
        P.CURSOR = position(row, col);
        return;
      }
      row = 0;
      col = static_cast<uint8_t>(col + kColumnStep);
    }
    P.CURSOR = position(row, col);
  } while (prog.pc.files.find_next().ok());
}

void ENDER(Program& prog) {
  LOCATE(prog.pc, position(23, 0));
  dos_write_text(prog.pc, MSG16);
}

void PRINT(Program& prog) {
  const uint8_t* name = prog.P.DTA.data() + kFindName;
  const std::size_t length = static_cast<std::size_t>(std::find(name, name + kNameCells, 0) - name);
  // One character at a time: a "$" in a name is written like any other character. The zero
  // behind the name is written too and shows as an empty cell.
  for (std::size_t i = 0; i < length; ++i) dos_write_char(prog.pc, name[i]);
  if (length < kNameCells) dos_write_char(prog.pc, 0);
}

}  // namespace eprom
