#include "host/terminal/terminal_style.h"

namespace eprom {

short ansi_colour(uint8_t pc_colour) {
  static constexpr short kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  const short base = kAnsi[pc_colour & 7];
  return static_cast<short>((pc_colour & 8) != 0 ? base + 8 : base);
}

// Pair 0 is the terminal's own default and cannot be set, which leaves 63 pairs on the many
// terminals that have 64. Black on black gives them up: only blanks use it (the two cells the
// hidden cursor leaves), and a blank looks the same in grey on black.
short colour_pair(ColourDepth depth, uint8_t fg, uint8_t bg) {
  const int colours = depth == ColourDepth::kSixteen ? 16 : 8;
  const int pair = (fg & (colours - 1)) + (bg & 7) * colours;
  return static_cast<short>(pair == 0 ? 7 : pair);
}

int pairs_needed(ColourDepth depth) { return depth == ColourDepth::kSixteen ? 16 * 8 : 8 * 8; }

CellStyle cell_style(ColourDepth depth, uint8_t attribute) {
  const auto fg = static_cast<uint8_t>(attribute & 0x0F);
  const auto bg = static_cast<uint8_t>((attribute >> 4) & 0x07);  // bit 7 is blink
  CellStyle s;
  switch (depth) {
    case ColourDepth::kSixteen: s.pair = colour_pair(depth, fg, bg); break;
    case ColourDepth::kEight:
      s.pair = colour_pair(depth, fg, bg);
      s.bold = (fg & 8) != 0;
      break;
    case ColourDepth::kNone:
      s.reverse = bg != 0;
      s.bold = (fg & 8) != 0 && bg == 0;
      break;
  }
  return s;
}

}  // namespace eprom
