#include "files/directory_actions.h"

// What the browser's keys do with the name under the highlight.

#include <algorithm>
#include <cstring>

#include "common/console.h"
#include "files/directory.h"
#include "files/file_name_entry.h"
#include "files/file_names.h"
#include "files/load_save.h"

namespace eprom {

namespace {

constexpr std::size_t kNameCells = 13;

bool name_is_empty(const LineRecord& record) { return record[kRecordText] == 0; }

}  // namespace

void READ_SCREEN(Program& prog) {
  Pc& pc = prog.pc;
  PARMS& P = prog.P;
  LOCATE(pc, P.CURSOR);
  std::fill(P.FILENM.begin() + 1, P.FILENM.end(), uint8_t{0});
  uint8_t* text = P.FILENM.data() + kRecordText;
  for (std::size_t i = 0; i < kNameCells; ++i) {
    text[i] = bios_read_char(pc.video, 0);
    P.CURSOR = position(row_of(P.CURSOR), static_cast<uint8_t>(col_of(P.CURSOR) + 1));
    LOCATE(pc, P.CURSOR);
  }
  std::replace(text, text + kNameCells, uint8_t{' '}, uint8_t{0});
}

void SET_PATH(Program& prog) { F_FILE(prog); }

void SAVE_PATH(Program& prog) {
  std::copy(prog.P.FILENM.begin() + 1, prog.P.FILENM.end(), prog.P.OLD_PTH.begin() + 1);
}

void RESTORE_PATH(Program& prog) {
  std::copy(prog.P.OLD_PTH.begin() + 1, prog.P.OLD_PTH.end(), prog.P.FILENM.begin() + 1);
}

void ADD_PATH(Program& prog) {
  LineRecord& name = prog.P.FILENM;
  if (name_is_empty(name)) return;  // a blank cell names no file, wherever the listing was
  const std::size_t room = name.size() - kRecordText - 1;  // the text keeps its zero
  const std::size_t name_length = std::min(std::strlen(record_name(name)), room);
  const std::size_t dir_length =
      std::min(directory_length(record_name(prog.P.OLD_PTH)), room - name_length);
  uint8_t* text = name.data() + kRecordText;
  std::memmove(text + dir_length, text, name_length);
  std::memcpy(text, prog.P.OLD_PTH.data() + kRecordText, dir_length);
  text[dir_length + name_length] = 0;
}

void DEL_FILE(Program& prog) {
  PARMS& P = prog.P;
  DosFiles& dos = prog.pc.files;
  SAVE_PATH(prog);
  READ_SCREEN(prog);
  // Over a blank cell, or when the name is gone, the transfer area still holds the last file
  // listed: nothing is deleted then.
  if (!name_is_empty(P.FILENM)) {
    const bool elsewhere = directory_length(record_name(P.OLD_PTH)) > 0;
    ADD_PATH(prog);
    if (dos.find_first(record_name(P.FILENM), 0).ok()) {
      // A file control block names no directory: a file listed from another one goes by name.
      if (elsewhere) {
        dos.delete_file(record_name(P.FILENM));
      } else {
        dos.delete_fcb(P.DTA.data());
      }
    }
  }
  RESTORE_PATH(prog);
}

void LOAD_F_NAME(Program& prog) {
  SAVE_PATH(prog);
  READ_SCREEN(prog);
  ADD_PATH(prog);
  LOCATE(prog.pc, position(0, 0));
  LOAD(prog);
}

}  // namespace eprom
