#pragma once
// A picture of palette indices, one byte a pixel, to draw a map on: boxes, lines and text in
// the chart font.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace eprom {

class MapPicture {
 public:
  MapPicture(uint32_t width, uint32_t height, uint8_t background);

  uint32_t width() const { return width_; }
  uint32_t height() const { return height_; }
  const uint8_t* row(uint32_t y) const { return pixels_.data() + std::size_t{y} * width_; }
  uint8_t* row(uint32_t y) { return pixels_.data() + std::size_t{y} * width_; }
  std::span<const uint8_t> pixels() const { return pixels_; }

  // The box from x, y (its top left), w wide and h high; what falls outside is cut off.
  void fill(int64_t x, int64_t y, int64_t w, int64_t h, uint8_t index);
  // Text with its top left at x, y, each font pixel `scale` pixels square.
  void text(int64_t x, int64_t y, std::string_view s, uint8_t index, int scale);
  static int64_t text_width(std::string_view s, int scale);

 private:
  uint32_t width_, height_;
  std::vector<uint8_t> pixels_;
};

}  // namespace eprom
