#pragma once
// What checksum tells of an image: the CRC-32 (zlib's) and the 16-bit sum of its bytes from
// its first data address to its last, with the gaps between as the image holds them (0xFF, as
// an erased part does), and the menu's 2 KB checksum byte of the buffer.

#include <cstdint>
#include <string>

#include "images/image.h"

namespace eprom {

struct ImageSums {
  uint32_t start = 0;      // the first data address
  uint32_t count = 0;      // bytes from it to the last data address
  uint32_t with_data = 0;  // of them, the cells the file gave
  uint32_t crc32 = 0;
  uint16_t sum16 = 0;
  uint8_t block_checksum = 0;  // the byte the menu's c shows
};

ImageSums image_sums(const Image& image, uint8_t block_checksum);

// One verdict line: "fw.hex: 0x0100-0x01FF, 256 bytes (200 with data, gaps as FF), CRC-32 ...".
std::string image_sums_text(const Image& image, const ImageSums& sums);
// One JSON object with the same, and the image's name and format.
std::string image_sums_json(const Image& image, const ImageSums& sums);

}  // namespace eprom
