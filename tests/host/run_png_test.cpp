// The run-packed PNG read back with libpng gives the picture it was made of, pixel for pixel,
// whatever its runs: a single pixel, runs of one and two (too short to repeat), runs that cross
// the longest repeat deflate has (258), rows like the one above, and a picture one pixel wide.

#include "host/record/run_png.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "host/record_readers.h"

namespace eprom {
namespace {

struct Case {
  const char* what;
  uint32_t width, height;
  // The index at x, y.
  uint8_t (*index)(uint32_t x, uint32_t y, std::mt19937& random);
};

TEST(RunPng, ReadBackItIsThePictureItWasMadeOf) {
  const Case cases[] = {
      {"one pixel", 1, 1, [](uint32_t, uint32_t, std::mt19937&) -> uint8_t { return 3; }},
      {"one colour throughout", 620, 450,
       [](uint32_t, uint32_t, std::mt19937&) -> uint8_t { return 21; }},
      {"every pixel its own", 97, 13,
       [](uint32_t x, uint32_t y, std::mt19937&) -> uint8_t { return (x + y) % 23; }},
      {"runs of 1 to 600 across rows", 611, 40,
       [](uint32_t x, uint32_t y, std::mt19937&) -> uint8_t {
         return static_cast<uint8_t>((x / (1 + y * 15)) % 2 == 0 ? 0 : 22);
       }},
      {"bands of repeated rows", 300, 64,
       [](uint32_t x, uint32_t y, std::mt19937&) -> uint8_t {
         return static_cast<uint8_t>(((x / 7) + (y / 8)) % 5);
       }},
      {"one pixel wide", 1, 300,
       [](uint32_t, uint32_t y, std::mt19937&) -> uint8_t { return (y / 3) % 2 == 0 ? 1 : 2; }},
      {"noise", 257, 31,
       [](uint32_t, uint32_t, std::mt19937& random) -> uint8_t {
         return static_cast<uint8_t>(random() % 4);
       }},
  };
  std::vector<PaletteColour> palette;
  for (int i = 0; i < 23; ++i)
    palette.push_back({static_cast<uint8_t>(i * 11), static_cast<uint8_t>(255 - i * 7),
                       static_cast<uint8_t>(i * 3 + 1)});
  for (const Case& c : cases) {
    std::mt19937 random(7);
    std::vector<uint8_t> pixels(std::size_t{c.width} * c.height);
    for (uint32_t y = 0; y < c.height; ++y)
      for (uint32_t x = 0; x < c.width; ++x)
        pixels[std::size_t{y} * c.width + x] = c.index(x, y, random);
    const Picture p = decoded(run_packed_png(c.width, c.height, pixels, palette));
    ASSERT_EQ(p.width, c.width) << c.what << ": not read back";
    ASSERT_EQ(p.height, c.height) << c.what;
    for (uint32_t y = 0; y < c.height; ++y)
      for (uint32_t x = 0; x < c.width; ++x) {
        const PaletteColour want = palette[pixels[std::size_t{y} * c.width + x]];
        const Rgb seen = p.at(x, y);
        ASSERT_TRUE(seen.r == want.r && seen.g == want.g && seen.b == want.b)
            << c.what << " at " << x << ", " << y;
      }
  }
}

}  // namespace
}  // namespace eprom
