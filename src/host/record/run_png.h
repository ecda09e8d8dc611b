#pragma once
// A picture of palette indices as a PNG file's bytes, packed for what a map is made of: long
// runs of one index, and rows the same as the row above. Each run goes out as deflate's fixed
// codes for a byte and its repeats (distance 1), and a row like the one above as the Up filter's
// row of zeros, so that the work goes with the runs rather than the pixels: zlib's deflate looks
// at every byte, some twenty instructions a pixel, the larger part of a map's cost. Any PNG
// reader reads it (RFC 1950, 1951 and the PNG format's own); zlib gives the chunks' CRC-32.

#include <cstdint>
#include <span>
#include <vector>

namespace eprom {

struct PaletteColour {
  uint8_t r = 0, g = 0, b = 0;
};

// `pixels`: `height` rows of `width` indices, each below palette.size() (at most 256).
std::vector<uint8_t> run_packed_png(uint32_t width, uint32_t height,
                                    std::span<const uint8_t> pixels,
                                    std::span<const PaletteColour> palette);

}  // namespace eprom
