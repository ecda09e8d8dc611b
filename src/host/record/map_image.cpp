#include "host/record/map_image.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

namespace eprom {

namespace {

// One pulse is the part at its best; each step is one more pulse, up to the fifteenth.
constexpr std::array<Rgb, 15> kPulseScale = {{
    {0x1a, 0x9a, 0x50},
    {0x4d, 0xae, 0x44},
    {0x80, 0xc0, 0x38},
    {0xb4, 0xd2, 0x2c},
    {0xe6, 0xe0, 0x20},
    {0xf5, 0xc4, 0x1c},
    {0xf5, 0xa6, 0x1a},
    {0xf2, 0x88, 0x18},
    {0xee, 0x6a, 0x18},
    {0xe0, 0x52, 0x3a},
    {0xcc, 0x44, 0x5e},
    {0xb4, 0x3a, 0x80},
    {0x9a, 0x32, 0x9e},
    {0x7e, 0x2c, 0xb8},
    {0x62, 0x28, 0xcc},
}};

struct PngWrite {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~PngWrite() { png_destroy_write_struct(&png, info != nullptr ? &info : nullptr); }
};

void on_png_error(png_structp png, png_const_charp message) {
  auto* error = static_cast<std::string*>(png_get_error_ptr(png));
  if (error != nullptr) *error = message;
  png_longjmp(png, 1);
}

void on_png_warning(png_structp, png_const_charp) {}

void append_png_bytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  bool room = true;
  try {
    out->insert(out->end(), data, data + length);
  } catch (const std::bad_alloc&) {
    room = false;  // libpng is left by its own error path, never by an exception
  }
  if (!room) png_error(png, "out of memory");
}

void no_flush(png_structp) {}

// One palette entry for each state a cell can be in: a pixel is one byte, and a row of cells
// in one state is one run of one byte, which packs at next to no cost.
constexpr int kStates = static_cast<int>(CellState::kRead) + 1;

// The picture of `rows` rows of `width` palette indices, each row drawn `repeat` times. (Apart
// from the cells' loop: a function that calls setjmp keeps its locals in memory.)
bool write_png(const std::vector<png_byte>& pixels, uint32_t width, uint32_t rows, uint32_t repeat,
               std::vector<uint8_t>& png, std::string& error) {
  PngWrite w;
  w.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, on_png_error, on_png_warning);
  if (w.png == nullptr) {
    error = "out of memory";
    return false;
  }
  w.info = png_create_info_struct(w.png);
  if (w.info == nullptr) {
    error = "out of memory";
    return false;
  }
  std::array<png_color, kStates> palette{};
  for (int i = 0; i < kStates; ++i) {
    const Rgb c = cell_colour(static_cast<CellState>(i));
    palette[static_cast<std::size_t>(i)] = png_color{c.r, c.g, c.b};
  }
  if (setjmp(png_jmpbuf(w.png)) != 0) return false;
  png_set_write_fn(w.png, &png, append_png_bytes, no_flush);
  // Runs of one byte are all the packing takes (distance 1): a small window and hash keep
  // zlib's state small, so that it is not mapped and faulted in afresh for every map.
  png_set_compression_level(w.png, 1);
  png_set_compression_strategy(w.png, Z_RLE);
  png_set_compression_window_bits(w.png, 9);
  png_set_compression_mem_level(w.png, 1);
  png_set_filter(w.png, 0, PNG_FILTER_NONE);
  png_set_IHDR(w.png, w.info, width, rows * repeat, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(w.png, w.info, palette.data(), kStates);
  png_write_info(w.png, w.info);
  for (uint32_t row = 0; row < rows; ++row)
    for (uint32_t n = 0; n < repeat; ++n)
      png_write_row(w.png, pixels.data() + static_cast<std::size_t>(row) * width);
  png_write_end(w.png, nullptr);
  return true;
}

}  // namespace

Rgb cell_colour(CellState state) {
  const auto n = static_cast<unsigned>(state);
  if (n >= 1 && n <= 15) return kPulseScale[n - 1];
  switch (state) {
    case CellState::kFailed: return {0xff, 0x00, 0x00};
    case CellState::kMatch: return {0x1a, 0x9a, 0x50};
    case CellState::kMismatch: return {0xff, 0x00, 0x00};
    case CellState::kRead: return {0x3a, 0x6e, 0xc8};
    default: return {0x80, 0x80, 0x80};
  }
}

uint32_t map_scale(std::size_t cells) {
  const auto rows = static_cast<uint32_t>((cells + kMapRowCells - 1) / kMapRowCells);
  if (rows == 0) return 1;
  return (kMapLeastHeight + rows - 1) / rows;
}

std::string map_file_name(const JobRecord& record) {
  char number[16];
  std::snprintf(number, sizeof number, "%03u", record.sequence);
  return std::string(number) + "-" + (record.pass.empty() ? "operation" : record.pass) + ".png";
}

bool encode_map_png(const std::vector<CellState>& cells, std::vector<uint8_t>& png,
                    std::string& error) {
  png.clear();
  if (cells.empty()) {
    error = "nothing to draw";
    return false;
  }
  // A cell's state is its palette index; each cell is `scale` pixels wide, and each row of
  // cells is drawn `scale` times.
  const uint32_t scale = map_scale(cells.size());
  const uint32_t rows = static_cast<uint32_t>((cells.size() + kMapRowCells - 1) / kMapRowCells);
  std::vector<png_byte> pixels(static_cast<std::size_t>(rows) * kMapRowCells * scale);
  const auto index = [](CellState state) {
    const auto n = static_cast<png_byte>(state);
    return n < kStates ? n : png_byte{0};
  };
  if (scale == 1) {
    std::transform(cells.begin(), cells.end(), pixels.begin(), index);
  } else {
    for (std::size_t cell = 0; cell < cells.size(); ++cell)
      std::fill_n(pixels.data() + cell * scale, scale, index(cells[cell]));
  }
  return write_png(pixels, kMapRowCells * scale, rows, scale, png, error);
}

bool write_map_png(const std::string& path, const std::vector<CellState>& cells, std::string& error,
                   SweptFolders* swept) {
  std::vector<uint8_t> png;
  if (!encode_map_png(cells, png, error)) return false;
  ReplaceOptions options;
  options.durable = false;  // a picture of a pass, not worth a wait for the disk at every pass
  options.swept = swept;
  const ReplaceResult written = replace_file(path, png, options);
  if (written.ok()) return true;
  error = std::strerror(written.error);
  return false;
}

}  // namespace eprom
