#pragma once
// A picture in memory to draw the report's chart on: filled boxes and text in the chart font,
// written out as a PNG.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/record/map_image.h"

namespace eprom {

class Canvas {
 public:
  Canvas(int width, int height, Rgb background);

  int width() const { return width_; }
  int height() const { return height_; }
  // The pixel at x, y; the background outside the picture.
  Rgb at(int x, int y) const;

  // The box from x, y (its top left), w wide and h high; what falls outside is cut off.
  void fill(int x, int y, int w, int h, Rgb colour);
  // Text with its top left at x, y, each font pixel `scale` pixels square.
  void text(int x, int y, std::string_view s, Rgb colour, int scale);
  // Text turned a quarter to the left, read from the bottom up, with its bottom left at x, y.
  void text_up(int x, int y, std::string_view s, Rgb colour, int scale);
  static int text_width(std::string_view s, int scale);
  static int text_height(int scale);

  // The picture as a PNG file's bytes, or the reason libpng failed.
  Result<std::vector<uint8_t>> png() const;

 private:
  int width_, height_;
  Rgb background_;
  std::vector<Rgb> pixels_;
};

}  // namespace eprom
