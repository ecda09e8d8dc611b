/*
 * Turns a ROM's key and value texts into a DatRom and words what is wrong with them, leaving it to
 * the caller to throw. For each ROM the calls run clear(), take() for each pair, missing(), then
 * rom(). One RomFields serves ROM after ROM, and its ordinal carries on through them.
 */
#include "archive/dat_fields.h"

#include <charconv>

namespace eprom {

namespace {

std::string quoted_value(std::string_view value) {
  constexpr std::size_t kLongest = 40;
  std::string shown;
  for (const char c : value.substr(0, kLongest)) {
    const auto u = static_cast<unsigned char>(c);
    // Control characters become '?', so that a damaged value cannot break up the message it is
    // quoted in.
    shown += u < 0x20 || u == 0x7F ? '?' : c;
  }
  return "\"" + shown + (value.size() > kLongest ? "...\"" : "\"");
}

// Decimal, or hex after 0x as some catalogues write sizes.
bool parse_size(std::string_view text, uint64_t& size) {
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    base = 16;
  }
  if (text.empty()) return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), size, base);
  // from_chars stops at the first character that is no digit, so the end must be reached too:
  // "12k" is refused. A value past 64 bits is refused through `ec`.
  return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

std::string RomFields::take(std::string_view key, std::string_view value) {
  if (key == "name") {
    if (value.empty()) return "a rom with an empty name";
    name_.assign(value);
    // The name is a view, so it must look into name_ and not into `value`, whose text the parser
    // reuses for its next word.
    rom_.name = name_;
    has_name_ = true;
  } else if (key == "size") {
    if (!parse_size(value, rom_.size)) return "size " + quoted_value(value) + " is not a number";
    has_size_ = true;
  } else if (key == "crc") {
    // Some catalogues leave the digests of a ROM nobody has dumped empty.
    if (value.empty()) return "";
    rom_.crc = parse_crc32(value);
    if (!rom_.crc) return "crc " + quoted_value(value) + " is not a CRC-32 (1 to 8 hex digits)";
  } else if (key == "sha1") {
    if (value.empty()) return "";
    rom_.sha1 = parse_sha1(value);
    if (!rom_.sha1) return "sha1 " + quoted_value(value) + " is not a SHA-1 (40 hex digits)";
  } else if (key == "status" || key == "flags") {
    // Both marks are set from the latest status or flags value, so any other value clears them.
    rom_.nodump = value == "nodump";
    rom_.baddump = value == "baddump";
  }
  return "";
}

std::string RomFields::missing() const {
  if (!has_name_) return "a rom without a name";
  if (!has_size_) return "rom " + quoted_value(rom_.name) + " has no size";
  return "";
}

void RomFields::clear() {
  // The ordinal is the running count of the file's ROMs and must outlive the reset, or every ROM
  // would be number 0.
  const uint32_t ordinal = rom_.ordinal;
  rom_ = DatRom{};
  rom_.ordinal = ordinal;
  has_name_ = false;
  has_size_ = false;
}

std::string dat_place(const std::string& file, uint64_t line) {
  return line == 0 ? file + ": " : file + ":" + std::to_string(line) + ": ";
}

}  // namespace eprom
