/*
 * Walks the screen cell by cell, turning each byte of video memory into its code page glyph and
 * comparing glyph and attribute with the tmux cell at the same place.
 */
#include "e2e/pane_compare.h"

#include <cstdio>

#include "host/terminal/cp437.h"

namespace eprom::testing {

std::string pane_differences(const PaneCells& pane, const VideoMemory& video) {
  std::string out;
  int reported = 0;
  for (int r = 0; r < kScreenRows; ++r) {
    for (int c = 0; c < kScreenCols; ++c) {
      const PaneCell& cell = pane[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
      const char32_t want_ch = cp437_glyph(video.char_at(r, c));
      const uint8_t want_attr = video.attr_at(r, c);
      // The mask 0x70 keeps the background: a blank wanted as 07 matches one shown as 0F, not 17.
      const bool blank = want_ch == U' ';
      const bool same = cell.ch == want_ch && (blank ? (cell.attribute & 0x70) == (want_attr & 0x70)
                                                     : cell.attribute == want_attr);
      if (same) continue;
      // Twenty cells are listed; the next mismatch adds the dots and ends the scan.
      if (++reported > 20) return out + "...\n";
      char line[96];
      std::snprintf(line, sizeof line,
                    "row %d col %d: pane U+%04X attr %02X, screen U+%04X attr %02X\n", r, c,
                    static_cast<unsigned>(cell.ch), cell.attribute, static_cast<unsigned>(want_ch),
                    want_attr);
      out += line;
    }
  }
  return out;
}

}  // namespace eprom::testing
