#include "hardcopy/print_chars.h"

#include "common/hex_digits.h"

namespace eprom {

namespace {

constexpr uint8_t kCr = 0x0D;
constexpr uint8_t kLf = 0x0A;
constexpr uint8_t kStandIn = '.';

// The printer would act on anything outside the printable range, so the character column
// shows such bytes as ".". The range test is on the signed byte: 0x80..0xFF lie below blank.
uint8_t filtered(uint8_t ch, uint8_t flag) {
  const auto signed_ch = static_cast<int8_t>(ch);
  if (signed_ch >= 0x20 && signed_ch <= 0x7D) return ch;
  if (flag == 0 && (ch == kLf || ch == kCr)) return ch;
  return kStandIn;
}

}  // namespace

bool PRINT_ONE(Program& prog, uint8_t ch) {
  const uint8_t status = prog.pc.printer.print_char(filtered(ch, prog.P.FLAG));
  prog.P.FLAG = 1;
  // One bit is not enough: a printer that is busy or has no paper may still show "selected".
  return status == kPrinterTookIt;
}

void INV_ADDR(Program& prog) {
  uint16_t work = prog.P.ADDR_CNT;
  auto& text = prog.P.NAMETEXT;
  text[3] = CONV_2(work);
  text[2] = CONV_1(work);
  text[1] = CONV_1(work);
  text[0] = CONV_1(work);
}

void PRINT_ADDRESS(Program& prog) {
  INV_ADDR(prog);
  for (int i = 0; i < 4; ++i) PRINT_ONE(prog, prog.P.NAMETEXT[static_cast<std::size_t>(i)]);
  prog.P.NUM_CHAR = 4;
  PRINT_SPACE(prog, ' ');
}

void PRINT_SPACE(Program& prog, uint8_t ch) {
  for (int i = 0; i < prog.P.NUM_CHAR; ++i) PRINT_ONE(prog, ch);
}

void PRINT_ASCII(Program& prog, int count) {
  for (int i = 0; i < count; ++i) PRINT_ONE(prog, prog.P.NAMETEXT[static_cast<std::size_t>(i)]);
}

}  // namespace eprom
