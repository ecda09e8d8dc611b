#pragma once
// The chart's letters: a 5x7 pixel font of printable ASCII, with two rows below the line for
// the letters that reach there (g j p q y), drawn at any whole scale.

#include <array>
#include <cstddef>
#include <cstdint>

namespace eprom {

inline constexpr int kGlyphWidth = 5;
inline constexpr int kGlyphBody = 7;    // the rows down to the line the letters stand on
inline constexpr int kGlyphHeight = 9;  // and below it

inline constexpr int kGlyphAdvance = kGlyphWidth + 1;  // from one letter to the next

// Row by row from the top, bit 4 the leftmost pixel. A character outside ' ' to '~' is '?'.
const std::array<uint8_t, kGlyphHeight>& glyph(char c);

// Calls dot(row, col) for each pixel of the glyph of `c`, row from the top, col from the left.
template <typename Dot>
void each_glyph_dot(char c, Dot dot) {
  const auto& rows = glyph(c);
  for (int row = 0; row < kGlyphHeight; ++row)
    for (int col = 0; col < kGlyphWidth; ++col)
      if ((rows[static_cast<std::size_t>(row)] >> (kGlyphWidth - 1 - col)) & 1u) dot(row, col);
}

}  // namespace eprom
