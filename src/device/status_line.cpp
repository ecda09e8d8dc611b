#include "device/status_line.h"

#include "common/console.h"
#include "common/hex_digits.h"
#include "platform/dos_console.h"

namespace eprom {

namespace {

// Writes the hex digits of `value` into `digits` places of MSG13 ending at `last`.
void put_digits(PARMS& P, std::size_t last, uint16_t value, int digits) {
  uint16_t work = value;
  P.MSG13[last] = static_cast<char>(CONV_2(work));
  for (int i = 1; i < digits; ++i) P.MSG13[last - i] = static_cast<char>(CONV_1(work));
}

}  // namespace

void PRINT_ADDR(Program& prog) {
  put_digits(prog.P, 20, prog.P.ROM_DATA, 2);
  put_digits(prog.P, 29, prog.P.RAM_DATA, 2);
  put_digits(prog.P, 10, prog.P.ADDR_CNT, 4);
  LOCATE(prog.pc, position(0, 32));
  dos_write_text(prog.pc, std::string_view(prog.P.MSG13.data(), prog.P.MSG13.size()));
}

}  // namespace eprom
