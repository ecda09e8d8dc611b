#pragma once
// Reading back what the record wrote: the log's JSON lines and the maps' pictures.

#include <png.h>

#include <cstdint>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "host/record/map_image.h"

namespace eprom {

// Every line of a log, parsed (a line that is no JSON throws, failing the test).
inline std::vector<nlohmann::json> log_lines(const std::string& path) {
  std::vector<nlohmann::json> out;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
  return out;
}

struct Picture {
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> rgb;
  Rgb at(uint32_t x, uint32_t y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
  }
};

// A PNG decoded with libpng, begun by `begin` (from a file or from memory); an empty picture
// when it cannot be read.
template <typename Begin>
Picture decoded_png(Begin begin) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Picture p;
  if (begin(&image) == 0) return p;
  image.format = PNG_FORMAT_RGB;
  p.rgb.resize(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, p.rgb.data(), 0, nullptr) == 0) return Picture{};
  p.width = image.width;
  p.height = image.height;
  return p;
}

inline Picture read_png(const std::string& path) {
  return decoded_png(
      [&](png_image* image) { return png_image_begin_read_from_file(image, path.c_str()); });
}

inline Picture decoded(const std::vector<uint8_t>& png) {
  return decoded_png([&](png_image* image) {
    return png_image_begin_read_from_memory(image, png.data(), png.size());
  });
}

}  // namespace eprom
