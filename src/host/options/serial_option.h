#pragma once
// --serial ADDR:LEN:FIRST[:le|be|bcd|ascii]: where each part's serial number goes in its image,
// and how it is written there. Numbers are decimal or 0x hex.
//   le, be  the number in LEN bytes, lowest byte first or last (le when no coding is named)
//   bcd     two decimal digits a byte, the first digits first (1234 in 2 bytes: 12 34)
//   ascii   LEN decimal digits, the first first, with leading zeros (42 in 4 bytes: "0042")
// A number that does not fit LEN bytes so written is refused.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eprom {

enum class SerialCoding { kLittleEndian, kBigEndian, kBcd, kAscii };

struct SerialField {
  uint32_t address = 0;
  uint32_t length = 0;
  uint64_t first = 0;
  SerialCoding coding = SerialCoding::kLittleEndian;
};

inline constexpr uint32_t kLongestSerialField = 32;

// Decimal, or hex after 0x; none for anything else or a number past 64 bits.
std::optional<uint64_t> parse_unsigned(std::string_view text);

// Gives false and a one-line message for a field that cannot be, or a FIRST that does not fit.
bool parse_serial_field(std::string_view text, SerialField& field, std::string& error);

// The bytes `serial` takes in the field; none when it does not fit.
std::optional<std::vector<uint8_t>> serial_bytes(const SerialField& field, uint64_t serial);

std::string_view coding_name(SerialCoding coding);  // "le", "be", "bcd", "ascii"

}  // namespace eprom
