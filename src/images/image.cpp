/*
 * Names the image formats and answers questions about which cells of an image the file gave. The
 * answers come from scanning `present` afresh on each call, so they stay right after any change to
 * it.
 */
#include "images/image.h"

#include <algorithm>
#include <bit>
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

uint32_t Image::cells() const {
  // Each byte is 0 or 1: the bits of eight of them count eight cells.
  uint32_t count = 0;
  std::size_t at = 0;
  for (; at + sizeof(uint64_t) <= present.size(); at += sizeof(uint64_t)) {
    uint64_t word = 0;
    // Copied into a word because the vector's bytes need not be aligned for a 64-bit read.
    std::memcpy(&word, present.data() + at, sizeof word);
    count += static_cast<uint32_t>(std::popcount(word));
  }
  for (; at < present.size(); ++at) count += present[at];
  return count;
}

uint32_t Image::first() const {
  const auto it = std::find(present.begin(), present.end(), 1);
  return it == present.end() ? 0 : static_cast<uint32_t>(it - present.begin());
}

uint32_t Image::end() const {
  // Searched from the back: with 8 cells and the highest set at 5, `it` stands 6 short of rend(),
  // giving 6.
  const auto it = std::find(present.rbegin(), present.rend(), 1);
  return static_cast<uint32_t>(present.rend() - it);
}

bool Image::whole_from_zero() const {
  // With no cell set the range is empty and the answer is true.
  const uint32_t last = end();
  return std::find(present.begin(), present.begin() + last, 0) == present.begin() + last;
}

}  // namespace eprom
