/*
 * Turns a refused file operation into a recorded outcome and a message on screen, then holds the
 * program until a key is read.
 */
#include "files/error_report.h"

#include "common/console.h"
#include "common/messages.h"
#include "common/operation_observer.h"
#include "platform/dos_console.h"
#include "platform/dos_files.h"

namespace eprom {

std::string_view dos_error_text(uint16_t code) {
  switch (code) {
    case kDosInvalidFunction: return ERR1;
    case kDosFileNotFound: return ERR2;
    case kDosPathNotFound: return ERR3;
    case kDosTooManyOpenFiles: return ERR4;
    case kDosAccessDenied: return ERR5;
    default: return ERR6;
  }
}

void SHOW_FAULT(Program& prog, std::string_view text, uint16_t dos_code) {
  if (prog.operations != nullptr) prog.operations->fault_shown(text);
  prog.P.outcome = ended(Outcome::kFileError);
  // Set after the assignment above, which replaces the whole outcome and would wipe the code.
  prog.P.outcome.dos_code = dos_code;
  LOCATE(prog.pc, position(5, 0));
  dos_write_text(prog.pc, text);
  dos_read_char(prog.pc);
}

// An unlisted code such as 80 shows ERR6, but the outcome still keeps 80.
void ERROR(Program& prog, uint16_t code) { SHOW_FAULT(prog, dos_error_text(code), code); }

}  // namespace eprom
