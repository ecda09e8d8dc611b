#include "files/file_name_entry.h"

#include <algorithm>

#include "common/console.h"
#include "files/file_names.h"
#include "files/load_save.h"
#include "platform/dos_console.h"

namespace eprom {

void F_FILE(Program& prog) {
  Pc& pc = prog.pc;
  CLR_SCRN(pc);
  bios_fill_window(pc.video, 0, 0, 0, 79, 0x02);  // the prompt line
  bios_fill_window(pc.video, 2, 0, 2, 25, 0x4F);  // the input field
  bios_fill_window(pc.video, 5, 0, 6, 79, 0x04);  // the message band
  LOCATE(pc, position(0, 0));
  dos_write_text(pc, MSG2);
  LOCATE(pc, position(2, 0));
  bios_set_cursor_shape(pc.video, 0x07, 0x09);

  LineRecord& name = prog.P.FILENM;
  std::fill(name.begin() + 1, name.end(), uint8_t{0});
  dos_line_input(pc, name.data());
  // The line ends in a CR; the file services want a zero.
  const auto text = name.begin() + kRecordText;
  std::replace(text, name.end(), uint8_t{0x0D}, uint8_t{0});
  bios_set_cursor_shape(pc.video, 0x0E, 0x0E);
}

}  // namespace eprom
