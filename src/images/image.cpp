#include "images/image.h"

#include <algorithm>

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
  return static_cast<uint32_t>(std::count(present.begin(), present.end(), true));
}

uint32_t Image::first() const {
  const auto it = std::find(present.begin(), present.end(), true);
  return it == present.end() ? 0 : static_cast<uint32_t>(it - present.begin());
}

uint32_t Image::end() const {
  const auto it = std::find(present.rbegin(), present.rend(), true);
  return static_cast<uint32_t>(present.rend() - it);
}

bool Image::whole_from_zero() const {
  const uint32_t last = end();
  return std::all_of(present.begin(), present.begin() + last, [](bool p) { return p; });
}

}  // namespace eprom
