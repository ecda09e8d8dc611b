#include "files/checksum.h"

#include "common/console.h"
#include "common/hex_digits.h"
#include "platform/dos_console.h"

namespace eprom {

namespace {

// The two digit places behind "Checksum:" in CHK_MSG.
constexpr std::size_t kHighDigit = 9;
constexpr std::size_t kLowDigit = 10;

}  // namespace

void sum_block(Program& prog) {
  PARMS& P = prog.P;
  P.RAM_DATA = 0;
  for (std::size_t i = 0; i < kChecksumBlock; ++i) {
    P.RAM_DATA = static_cast<uint8_t>(P.RAM_DATA + prog.BUFFER[i]);
  }
  P.ADDR_CNT = static_cast<uint16_t>(0x100 - P.RAM_DATA);
}

void CHECK_SUM(Program& prog) {
  PARMS& P = prog.P;
  sum_block(prog);
  CLR_SCRN(prog.pc);
  LOCATE(prog.pc, position(0, 0));
  uint16_t work = P.ADDR_CNT;
  P.CHK_MSG[kLowDigit] = static_cast<char>(CONV_2(work));
  P.CHK_MSG[kHighDigit] = static_cast<char>(CONV_1(work));
  dos_write_text(prog.pc, std::string_view(P.CHK_MSG.data(), P.CHK_MSG.size()));
  const uint8_t key = dos_read_char(prog.pc);
  if (key == 'y' || key == 'Y') {
    // The shown checksum counts the byte at 0x07FF already: adding it there, rather than
    // putting it in the byte's place, makes the block sum to 0 whatever that byte held, and
    // leaves a block that sums to 0 as it is.
    const auto checksum = static_cast<uint8_t>(P.ADDR_CNT & 0xFF);
    prog.BUFFER[kChecksumByte] = static_cast<uint8_t>(prog.BUFFER[kChecksumByte] + checksum);
  }
}

}  // namespace eprom
