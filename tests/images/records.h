#pragma once
// Records written out by hand for the tests, with their checksums right: a test damages one
// field at a time and no more.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace eprom::testing {

// ":LLAAAATT<data>CC" and a line end; the length byte counts `data`.
inline std::string intel_record(uint8_t type, uint16_t address, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> b = {static_cast<uint8_t>(data.size()), static_cast<uint8_t>(address >> 8),
                            static_cast<uint8_t>(address), type};
  b.insert(b.end(), data.begin(), data.end());
  uint8_t sum = 0;
  for (uint8_t x : b) sum = static_cast<uint8_t>(sum + x);
  b.push_back(static_cast<uint8_t>(-sum));
  std::string line = ":";
  char digits[3];
  for (uint8_t x : b) {
    std::snprintf(digits, sizeof digits, "%02X", x);
    line += digits;
  }
  return line + "\n";
}

inline std::string intel_end() { return intel_record(0x01, 0, {}); }

// "Sn" with the address as wide as the type's (S0, S1, S5, S9: 2 bytes; S2, S6, S8: 3; S3, S7:
// 4), the count byte and the checksum; a line end.
inline std::string s_record(int type, uint32_t address, const std::vector<uint8_t>& data) {
  static constexpr int kWidth[10] = {2, 2, 3, 4, 2, 2, 3, 4, 3, 2};
  const int width = kWidth[type];
  std::vector<uint8_t> b = {static_cast<uint8_t>(width + data.size() + 1)};
  for (int i = width - 1; i >= 0; --i) b.push_back(static_cast<uint8_t>(address >> (8 * i)));
  b.insert(b.end(), data.begin(), data.end());
  uint8_t sum = 0;
  for (uint8_t x : b) sum = static_cast<uint8_t>(sum + x);
  b.push_back(static_cast<uint8_t>(~sum));
  std::string line = "S" + std::to_string(type);
  char digits[3];
  for (uint8_t x : b) {
    std::snprintf(digits, sizeof digits, "%02X", x);
    line += digits;
  }
  return line + "\n";
}

}  // namespace eprom::testing
