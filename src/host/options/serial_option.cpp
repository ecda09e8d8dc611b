/*
 * Turns the text of --serial into a checked SerialField and a serial number into the bytes a
 * part's image receives. parse_serial_field splits the text at its colons, reads the numbers with
 * parse_unsigned and matches the coding against coding_name. It then runs serial_bytes on FIRST,
 * so the test for fitting is the encoding itself and not a second rule that could drift from it.
 * The functions keep no state between calls, and failure comes back as an empty optional, or as
 * false with a message.
 */
#include "host/options/serial_option.h"

#include <charconv>

#include "platform/counted.h"

namespace eprom {

// The whole text must be the number: signs, blanks and trailing characters give none, since
// from_chars skips no blanks and takes no sign for an unsigned type. A leading zero does not mean
// octal, so "010" is 10.
std::optional<uint64_t> parse_unsigned(std::string_view text) {
  int base = 10;
  // The length test leaves a bare "0x" in base 10, where parsing stops at the x and the text is
  // refused. The prefix has to come off here because from_chars does not accept it in base 16.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  uint64_t value = 0;
  const char* last = text.data() + text.size();
  const auto [end, ec] = std::from_chars(text.data(), last, value, base);
  // A number past 64 bits sets ec, while "12k" parses as 12 with end short of last; both give
  // none.
  if (ec != std::errc() || end != last || text.empty()) return std::nullopt;
  return value;
}

// These names serve both to recognise the fourth field and to word the refusal. A new coding needs
// a case here, a place in the parser's list and a branch in serial_bytes.
std::string_view coding_name(SerialCoding coding) {
  switch (coding) {
    case SerialCoding::kLittleEndian: return "le";
    case SerialCoding::kBigEndian: return "be";
    case SerialCoding::kBcd: return "bcd";
    case SerialCoding::kAscii: return "ascii";
  }
  return "le";
}

// The field is assigned after the last check, so a refusal leaves the caller's value as it was and
// sets error alone.
bool parse_serial_field(std::string_view text, SerialField& field, std::string& error) {
  std::vector<std::string_view> parts;
  // Empty pieces are kept: "0:4:" gives three parts, the last empty, and is refused for its
  // number, not for its count of fields. The pieces are views into text, so nothing is copied.
  for (std::size_t from = 0;;) {
    const std::size_t colon = text.find(':', from);
    parts.push_back(text.substr(from, colon == std::string_view::npos ? colon : colon - from));
    if (colon == std::string_view::npos) break;
    from = colon + 1;
  }
  const auto refuse = [&](const std::string& why) {
    error = "--serial " + why + " (ADDR:LEN:FIRST[:le|be|bcd|ascii]), not \"" + std::string(text) +
            "\"";
    return false;
  };
  if (parts.size() < 3 || parts.size() > 4) return refuse("takes three or four fields");
  const auto address = parse_unsigned(parts[0]);
  const auto length = parse_unsigned(parts[1]);
  const auto first = parse_unsigned(parts[2]);
  // The range tests come before the casts to 32 bits below, which would otherwise cut a large
  // value down to one that looks valid. The upper limit on length also bounds what serial_bytes
  // allocates.
  if (!address || *address > 0xFFFF) return refuse("takes an address from 0 to 0xFFFF");
  if (!length || *length < 1 || *length > kLongestSerialField)
    return refuse("takes a length of 1 to " + std::to_string(kLongestSerialField) + " bytes");
  if (!first) return refuse("takes the first serial number, decimal or 0x hex");
  SerialField f{static_cast<uint32_t>(*address), static_cast<uint32_t>(*length), *first,
                SerialCoding::kLittleEndian};
  if (parts.size() == 4) {
    bool known = false;
    for (const SerialCoding c : {SerialCoding::kLittleEndian, SerialCoding::kBigEndian,
                                 SerialCoding::kBcd, SerialCoding::kAscii})
      if (parts[3] == coding_name(c)) {
        f.coding = c;
        known = true;
      }
    if (!known) return refuse("writes the number as le, be, bcd or ascii");
  }
  // For example, 0:1:256 is refused because one byte ends at 255, and 0:2:10000:bcd because two
  // bytes hold four digits.
  if (!serial_bytes(f, f.first))
    return refuse("has a first number that does not fit " + counted(f.length, "byte") + " as " +
                  std::string(coding_name(f.coding)));
  field = f;
  return true;
}

// Takes the number apart from its low end, one byte of the field per step, and succeeds when
// nothing is left over. Places beyond the number's own digits are filled by the same steps: with 0
// bytes for le, be and bcd, with the character 0 for ascii. A field of length 0 holds serial 0
// alone, as an empty vector.
std::optional<std::vector<uint8_t>> serial_bytes(const SerialField& field, uint64_t serial) {
  std::vector<uint8_t> bytes(field.length, 0);
  uint64_t rest = serial;
  for (uint32_t i = 0; i < field.length; ++i) {
    // From the lowest byte or digits up; le alone puts them at the field's start.
    const uint32_t at = field.coding == SerialCoding::kLittleEndian ? i : field.length - 1 - i;
    switch (field.coding) {
      case SerialCoding::kLittleEndian:
      case SerialCoding::kBigEndian:
        bytes[at] = static_cast<uint8_t>(rest & 0xFF);
        rest >>= 8;
        break;
      case SerialCoding::kBcd:
        // The lower digit goes in the low half of the byte, the next in the high half. 1234 in 2
        // bytes: the first step writes 0x34 at index 1 and leaves 12, the second writes 0x12 at
        // index 0 and leaves 0.
        bytes[at] = static_cast<uint8_t>(rest % 10 | (rest / 10 % 10) << 4);
        rest /= 100;
        break;
      case SerialCoding::kAscii:
        bytes[at] = static_cast<uint8_t>('0' + rest % 10);
        rest /= 10;
        break;
    }
  }
  // What remains is the part of the number the field had no room for; without this test the high
  // digits would be lost silently and two serials could give the same bytes.
  if (rest != 0) return std::nullopt;
  return bytes;
}

}  // namespace eprom
