#pragma once
// How a PC text attribute looks on a terminal with 16, 8 or no colours.

#include <cstdint>

namespace eprom {

enum class ColourDepth { kNone, kEight, kSixteen };

struct CellStyle {
  short pair = 0;        // curses colour pair (0: the terminal's default)
  bool bold = false;     // bright foreground on an 8-colour terminal
  bool reverse = false;  // a coloured background on a terminal without colours
};

// The terminal's colour number for a PC colour: the PC counts blue, green, cyan, red, magenta,
// brown, grey; ANSI counts red, green, yellow, blue, magenta, cyan, white.
short ansi_colour(uint8_t pc_colour);

// The pair that shows foreground fg on background bg, and the number of pairs the scheme needs.
short colour_pair(ColourDepth depth, uint8_t fg, uint8_t bg);
int pairs_needed(ColourDepth depth);

CellStyle cell_style(ColourDepth depth, uint8_t attribute);

}  // namespace eprom
