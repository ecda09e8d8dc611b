#include "device/status_line.h"

#include <algorithm>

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

void write_text_in_row(Pc& pc, std::string_view text) {
  VideoMemory& video = pc.video;
  const int row = video.cursor_row;
  const int col = video.cursor_col;
  // Characters before the last column leave the cursor in its row; the teletype writes the
  // rest (from a control character, or from the last column, where it wraps), and up to
  // there it would have written the same cells.
  const std::size_t room =
      VideoMemory::on_screen(row, col) ? static_cast<std::size_t>(kScreenCols - 1 - col) : 0;
  const std::size_t end = std::min(text.size(), room);
  uint8_t* cell = room > 0 ? &video.text[VideoMemory::cell(row, col)] : nullptr;
  std::size_t i = 0;
  for (; i < end; ++i, cell += 2) {
    const char c = text[i];
    if (c == '$' || c == '\a' || c == '\b' || c == '\r' || c == '\n') break;
    *cell = static_cast<uint8_t>(c);
  }
  if (i > 0) video.cursor_col = static_cast<uint8_t>(col + static_cast<int>(i));
  if (i < text.size()) dos_write_text(pc, text.substr(i));
}

void PRINT_ADDR(Program& prog) {
  if (!prog.pc.screen_seen) return;
  put_digits(prog.P, 20, prog.P.ROM_DATA, 2);
  put_digits(prog.P, 29, prog.P.RAM_DATA, 2);
  put_digits(prog.P, 10, prog.P.ADDR_CNT, 4);
  LOCATE(prog.pc, position(0, 32));
  write_text_in_row(prog.pc, std::string_view(prog.P.MSG13.data(), prog.P.MSG13.size()));
}

}  // namespace eprom
