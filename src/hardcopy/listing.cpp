#include "hardcopy/listing.h"

#include "common/console.h"
#include "common/hex_digits.h"
#include "device/card_control.h"
#include "device/install_prompt.h"
#include "device/ports.h"
#include "device/rom_read.h"
#include "hardcopy/print_chars.h"
#include "platform/dos_console.h"

namespace eprom {

namespace {

constexpr uint8_t kBlank = ' ';
constexpr uint8_t kCr = 0x0D;
constexpr uint8_t kLf = 0x0A;

// The three characters of one byte: its high digit, its low digit and a blank. Only these
// and the line ends are tested; a refusal anywhere else shows at the next tested character.
bool print_byte(Program& prog, uint16_t work) {
  if (!PRINT_ONE(prog, CONV_2(work))) return false;
  if (!PRINT_ONE(prog, CONV_1(work))) return false;
  return PRINT_ONE(prog, kBlank);
}

// Ends the current line of `bytes` bytes: the four blanks before the character column, the
// characters, CR LF. A short last line gets blanks for its missing byte pairs first, so that
// its characters stand in the same column as those above and the paper is not left in the
// middle of a line.
bool finish_line(Program& prog, int bytes) {
  for (int i = bytes * 3; i < kBytesPerLine * 3; ++i) PRINT_ONE(prog, kBlank);
  prog.P.NUM_CHAR = 4;
  PRINT_SPACE(prog, kBlank);
  PRINT_ASCII(prog, bytes);
  prog.P.COUNTER = 0;
  // Clearing FLAG lets exactly the next CR or LF reach the printer as a control code.
  prog.P.FLAG = 0;
  if (!PRINT_ONE(prog, kCr)) return false;
  prog.P.FLAG = 0;
  return PRINT_ONE(prog, kLf);
}

// Reads and prints BUFSIZE bytes from the card's address (0 since the reset at the install
// prompt, or the first of a command's range); false at the first refused character.
bool print_listing(Program& prog) {
  PARMS& P = prog.P;
  uint32_t count = byte_count(P.BUFSIZE);
  prog.pc.ports.out(CONTROL_PORT, kControlRead);
  P.COUNTER = 0;
  int index = 0;
  for (; count > 0; --count) {
    if (P.COUNTER == 0) {
      PRINT_ADDRESS(prog);
      index = 0;
    }
    const uint16_t work = READ_ROM(prog, index);
    if (!print_byte(prog, work)) return false;
    INC_ADDR_CNT(prog);
    DMP_ADDR(prog);
    ++P.COUNTER;
    if (P.COUNTER == kBytesPerLine && !finish_line(prog, kBytesPerLine)) return false;
  }
  if (P.COUNTER != 0) return finish_line(prog, P.COUNTER);
  return true;
}

// The listing has stopped at a refused character; the card is reset after the key.
void printer_failure(Program& prog) {
  Pc& pc = prog.pc;
  CLR_SCRN(pc);
  LOCATE(pc, position(0, 0));
  dos_write_text(pc, ERR9);
  NO_CUR(pc);
  dos_read_char(pc);
}

}  // namespace

void listing_pass(Program& prog, void (*at_refusal)(Program&)) {
  prog.P.outcome = {};
  CLR_SCRN(prog.pc);
  LOCATE(prog.pc, position(0, 0));
  dos_write_text(prog.pc, MSG12);
  NO_CUR(prog.pc);
  if (!print_listing(prog)) {
    prog.P.outcome = ended(Outcome::kPrinterNotOnLine);
    if (at_refusal != nullptr) at_refusal(prog);
  }
  INIT_ROM(prog);
}

void H_COPY(Program& prog) {
  if (!part_installed(prog)) return;
  listing_pass(prog, printer_failure);
}

}  // namespace eprom
