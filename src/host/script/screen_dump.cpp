/*
 * Walks video memory twice, characters first and attributes after, so that both grids keep the
 * screen's row order, and ends with the cursor's position.
 */
#include "host/script/screen_dump.h"

#include <cstdio>

namespace eprom {

std::string dump_screen(const VideoMemory& video) {
  std::string out;
  // Three bytes a cell (one character, two hex digits) and two newlines a row; the 32 hold the
  // label and cursor line.
  out.reserve(kScreenRows * (kScreenCols * 3 + 2) + 32);
  for (int r = 0; r < kScreenRows; ++r) {
    for (int c = 0; c < kScreenCols; ++c) {
      const uint8_t ch = video.char_at(r, c);
      out += ch == 0 ? ' ' : (ch < 0x20 || ch >= 0x7F) ? '.' : static_cast<char>(ch);
    }
    out += '\n';
  }
  out += "attributes\n";
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (int r = 0; r < kScreenRows; ++r) {
    for (int c = 0; c < kScreenCols; ++c) {
      const uint8_t a = video.attr_at(r, c);
      out += kHex[a >> 4];
      out += kHex[a & 0x0F];
    }
    out += '\n';
  }
  char cursor[32];
  std::snprintf(cursor, sizeof cursor, "cursor %d %d\n", video.cursor_row, video.cursor_col);
  out += cursor;
  return out;
}

}  // namespace eprom
