#pragma once
// The chart's letters: a 5x7 pixel font of printable ASCII, with two rows below the line for
// the letters that reach there (g j p q y), drawn at any whole scale.

#include <array>
#include <cstdint>

namespace eprom {

inline constexpr int kGlyphWidth = 5;
inline constexpr int kGlyphBody = 7;    // the rows down to the line the letters stand on
inline constexpr int kGlyphHeight = 9;  // and below it

// Row by row from the top, bit 4 the leftmost pixel. A character outside ' ' to '~' is '?'.
const std::array<uint8_t, kGlyphHeight>& glyph(char c);

}  // namespace eprom
