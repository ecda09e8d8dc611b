#include "files/error_report.h"

#include "common/console.h"
#include "common/messages.h"
#include "platform/dos_console.h"

namespace eprom {

void SHOW_FAULT(Program& prog, std::string_view text) {
  LOCATE(prog.pc, position(5, 0));
  dos_write_text(prog.pc, text);
  dos_read_char(prog.pc);
}

void ERROR(Program& prog, uint16_t code) {
  std::string_view text;
  switch (code) {
    case 1: text = ERR1; break;
    case 2: text = ERR2; break;
    case 3: text = ERR3; break;
    case 4: text = ERR4; break;
    case 5: text = ERR5; break;
    default: text = ERR6; break;
  }
  SHOW_FAULT(prog, text);
}

}  // namespace eprom
