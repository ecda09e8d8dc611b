/*
 * Gives image formats their display names and marks runs of cells as given, keeping the count and
 * the span right.
 */
#include "images/image.h"

#include <cstring>

namespace eprom {

const char* format_name(ImageFormat format) {
  switch (format) {
    case ImageFormat::kByContent: return "by content";
    case ImageFormat::kRaw: return "raw";
    case ImageFormat::kIntel: return "Intel HEX";
    case ImageFormat::kMotorola: return "S-records";
    case ImageFormat::kS19: return "S-records (S1)";
    case ImageFormat::kS28: return "S-records (S2)";
    case ImageFormat::kS37: return "S-records (S3)";
  }
  return "raw";
}

void Image::give(uint32_t at, uint32_t n) {
  // An empty run must not reach widen(), which would move the span without a cell.
  if (n == 0) return;
  uint8_t* cell = present.data() + at;
  // Each byte is 0 or 1: multiplied by 0x0101..01, the top byte of a word sums its eight.
  uint32_t given = 0;
  uint32_t i = 0;
  for (; i + sizeof(uint64_t) <= n; i += sizeof(uint64_t)) {
    uint64_t word = 0;
    std::memcpy(&word, cell + i, sizeof word);
    given += static_cast<uint32_t>((word * 0x0101010101010101ULL) >> 56);
  }
  for (; i < n; ++i) given += cell[i];
  // Filled only after the count: of 10 cells with 3 already given, cells_ grows by 7.
  std::memset(cell, 1, n);
  cells_ += n - given;
  widen(at, n);
}

}  // namespace eprom
