/*
 * Draws on a row-by-row array of colours and encodes it as a PNG through libpng. Both text calls
 * turn each font dot into a box for fill(), so clipping is done there alone. png() reads the
 * pixels back through at() and hands libpng one row at a time, while the callbacks gather the
 * bytes, or the error message, in a local Output.
 */
#include "host/report/canvas.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>

#include "host/ground/chart_font.h"

namespace eprom {

namespace {

// Frees libpng's structures on each return from png(), the one after an error jump included; info
// is still null when its creation failed.
struct PngWrite {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~PngWrite() { png_destroy_write_struct(&png, info != nullptr ? &info : nullptr); }
};

struct Output {
  std::vector<uint8_t> bytes;
  std::string error;
};

// libpng requires that this never return: the message is copied first, then the jump lands at
// setjmp in png().
void on_png_error(png_structp png, png_const_charp message) {
  static_cast<Output*>(png_get_error_ptr(png))->error = message;
  png_longjmp(png, 1);
}

void on_png_warning(png_structp, png_const_charp) {}

void on_png_write(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<Output*>(png_get_io_ptr(png));
  out->bytes.insert(out->bytes.end(), data, data + length);
}

void on_png_flush(png_structp) {}

}  // namespace

// A width or height below 1 becomes 1. The pixel count uses the members, which are declared, and
// so set, before pixels_.
Canvas::Canvas(int width, int height, Rgb background)
    : width_(std::max(width, 1)),
      height_(std::max(height, 1)),
      background_(background),
      pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), background) {}

Rgb Canvas::at(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return background_;
  return pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                 static_cast<std::size_t>(x)];
}

void Canvas::fill(int x, int y, int w, int h, Rgb colour) {
  // For x = -5 and w = 3, left is 0 and right is -2; the count is then raised to 0 and nothing is
  // drawn.
  const int left = std::max(x, 0), right = std::min(x + w, width_);
  const int top = std::max(y, 0), bottom = std::min(y + h, height_);
  for (int row = top; row < bottom; ++row)
    std::fill_n(pixels_.begin() + static_cast<std::ptrdiff_t>(row) * width_ + left,
                std::max(right - left, 0), colour);
}

int Canvas::text_width(std::string_view s, int scale) {
  // The gap after the last character is not counted, hence the 1 taken off before scaling.
  return s.empty() ? 0 : (static_cast<int>(s.size()) * kGlyphAdvance - 1) * scale;
}

int Canvas::text_height(int scale) { return kGlyphHeight * scale; }

void Canvas::text(int x, int y, std::string_view s, Rgb colour, int scale) {
  for (const char c : s) {
    each_glyph_dot(
        c, [&](int row, int col) { fill(x + col * scale, y + row * scale, scale, scale, colour); });
    x += kGlyphAdvance * scale;
  }
}

void Canvas::text_up(int x, int y, std::string_view s, Rgb colour, int scale) {
  // The font's rows become columns from the left, its columns rows from the bottom.
  for (const char c : s) {
    each_glyph_dot(c, [&](int row, int col) {
      // y is the edge below the text: at scale 2, column 0 covers rows y - 2 and y - 1.
      fill(x + row * scale, y - (col + 1) * scale, scale, scale, colour);
    });
    y -= kGlyphAdvance * scale;
  }
}

Result<std::vector<uint8_t>> Canvas::png() const {
  Output out;
  PngWrite w;
  w.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &out, on_png_error, on_png_warning);
  if (w.png != nullptr) w.info = png_create_info_struct(w.png);
  if (w.png == nullptr || w.info == nullptr) return Failure{"out of memory"};
  // Made before setjmp, so an error jump passes over neither its construction nor its destruction.
  std::vector<png_byte> line(static_cast<std::size_t>(width_) * 3);
  if (setjmp(png_jmpbuf(w.png)) != 0) return Failure{out.error};
  png_set_write_fn(w.png, &out, on_png_write, on_png_flush);
  png_set_IHDR(w.png, w.info, static_cast<png_uint_32>(width_), static_cast<png_uint_32>(height_),
               8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(w.png, w.info);
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      const Rgb c = at(x, y);
      const auto i = static_cast<std::size_t>(x) * 3;
      line[i] = c.r;
      line[i + 1] = c.g;
      line[i + 2] = c.b;
    }
    png_write_row(w.png, line.data());
  }
  png_write_end(w.png, nullptr);
  return std::move(out.bytes);
}

}  // namespace eprom
