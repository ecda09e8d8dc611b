#pragma once
// Hexadecimal digits as HEX and S-records hold them: two a byte, either case when read,
// upper case when written.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace eprom {

// The bytes `digits` spell, into `out` (room for `room`); -1 for an odd count, a character
// that is no digit, or more bytes than the room.
inline int decode_hex(std::string_view digits, uint8_t* out, std::size_t room) {
  static constexpr std::array<uint8_t, 256> kValue = [] {
    std::array<uint8_t, 256> value{};
    value.fill(0xFF);
    for (int i = 0; i < 10; ++i) value['0' + i] = static_cast<uint8_t>(i);
    for (int i = 0; i < 6; ++i) {
      value['A' + i] = static_cast<uint8_t>(10 + i);
      value['a' + i] = static_cast<uint8_t>(10 + i);
    }
    return value;
  }();
  if (digits.size() % 2 != 0 || digits.size() / 2 > room) return -1;
  // A character that is no digit has the high bits set: the byte it makes is wrong, but the
  // high bits gathered over the line refuse the line.
  const auto* in = reinterpret_cast<const unsigned char*>(digits.data());
  const std::size_t bytes = digits.size() / 2;
  uint8_t seen = 0;
  for (std::size_t i = 0; i < bytes; ++i) {
    const uint8_t high = kValue[in[2 * i]];
    const uint8_t low = kValue[in[2 * i + 1]];
    seen |= static_cast<uint8_t>(high | low);
    out[i] = static_cast<uint8_t>((high << 4) | low);
  }
  return (seen & 0xF0) != 0 ? -1 : static_cast<int>(bytes);
}

// Writes the two digits of `byte` at `out` and gives the place after them: one copy of the
// pair from a table of all 256.
inline char* put_hex(char* out, uint8_t byte) {
  static constexpr std::array<std::array<char, 2>, 256> kPairs = [] {
    constexpr char kDigits[] = "0123456789ABCDEF";
    std::array<std::array<char, 2>, 256> pairs{};
    for (std::size_t i = 0; i < pairs.size(); ++i) pairs[i] = {kDigits[i >> 4], kDigits[i & 0x0F]};
    return pairs;
  }();
  std::memcpy(out, kPairs[byte].data(), 2);
  return out + 2;
}

}  // namespace eprom
