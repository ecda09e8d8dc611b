/*
 * Pixels lie row after row, one palette index each, and drawing overwrites them in place. Text is
 * drawn as one filled square per font dot, so it is cut off at the picture's edges by the same
 * clipping as a box.
 */
#include "host/record/map_picture.h"

#include <algorithm>

#include "host/ground/chart_font.h"

namespace eprom {

MapPicture::MapPicture(uint32_t width, uint32_t height, uint8_t background)
    : width_(width), height_(height), pixels_(std::size_t{width} * height, background) {}

void MapPicture::fill(int64_t x, int64_t y, int64_t w, int64_t h, uint8_t index) {
  // Signed arithmetic lets a box start left of the picture: x = -3 and w = 10 fill columns 0 to 6.
  const int64_t left = std::max<int64_t>(x, 0), right = std::min<int64_t>(x + w, width_);
  const int64_t top = std::max<int64_t>(y, 0), bottom = std::min<int64_t>(y + h, height_);
  if (left >= right) return;
  for (int64_t line = top; line < bottom; ++line)
    std::fill_n(row(static_cast<uint32_t>(line)) + left, right - left, index);
}

int64_t MapPicture::text_width(std::string_view s, int scale) {
  return s.empty() ? 0 : (static_cast<int64_t>(s.size()) * kGlyphAdvance - 1) * scale;
}

void MapPicture::text(int64_t x, int64_t y, std::string_view s, uint8_t index, int scale) {
  for (const char c : s) {
    each_glyph_dot(c, [&](int line, int col) {
      fill(x + int64_t{col} * scale, y + int64_t{line} * scale, scale, scale, index);
    });
    x += int64_t{kGlyphAdvance} * scale;
  }
}

}  // namespace eprom
