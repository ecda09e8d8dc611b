/*
 * Turns the text of a raw, Intel HEX or S-record file into an Image bounded by the part's
 * capacity, and turns bytes back into such text. Reading runs from read_image_file, which loads
 * the file within a size limit, to parse_image, which settles the format and picks a parser. The
 * HEX and S-record parsers check a record's length and checksum before its data reaches a shared
 * Placer, which maps addresses to cells and refuses conflicts; raw bytes go into the image
 * directly. A bad record throws ImageError, so no partly filled image is returned. Writing goes
 * through format_image alone.
 */
#include "host/images/image_formats.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>

namespace eprom {

namespace {

std::string hex32(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%04X", value);
  return text;
}

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

// Puts the data of HEX and S-record lines into the image, refusing what lies outside the part
// and a second, different value for one cell.
class Placer {
 public:
  // Keeps references to the image, the name and the rules, so all three must outlive the Placer;
  // parse_image holds them for the whole parse.
  Placer(Image& image, const std::string& name, const ImageReadRules& rules)
      : image_(image), name_(name), rules_(rules), line_of_(rules.capacity, 0) {}

  // The parsers rely on this not returning: they dereference an optional or index into a record
  // right after the check that calls it.
  [[noreturn]] void fail(std::size_t line, const std::string& what) const {
    throw ImageError(name_ + ":" + std::to_string(line) + ": " + what);
  }

  void put(std::size_t line, uint64_t address, uint8_t value) {
    // The first test must come before the subtraction, which is unsigned and would wrap for an
    // address below the offset. With offset 0x8000 and capacity 0x8000, address 0x8010 lands in
    // cell 0x0010, while 0x7FFF and 0x10000 are refused.
    if (address < rules_.offset || address - rules_.offset >= rules_.capacity) {
      std::string where = "data at " + hex32(static_cast<uint32_t>(address));
      if (rules_.offset != 0) where += " (--offset " + hex32(rules_.offset) + ")";
      fail(line, where + " lies outside the " + rules_.part_name + " (0x0000-" +
                     hex32(rules_.capacity - 1) + ")");
    }
    const auto a = static_cast<uint32_t>(address - rules_.offset);
    // The same value given twice is accepted, and the later line is then the one a conflict
    // message names.
    if (image_.present[a] && image_.bytes[a] != value)
      fail(line, "a second value for " + hex32(a) + " (line " + std::to_string(line_of_[a]) +
                     " gave another)");
    image_.set(a, value);
    line_of_[a] = line;
  }

 private:
  Image& image_;
  const std::string& name_;
  const ImageReadRules& rules_;
  std::vector<std::size_t> line_of_;
};

// The lines of a text file with their numbers, without line ends and trailing blanks.
std::vector<std::pair<std::size_t, std::string>> text_lines(const std::string& text) {
  std::vector<std::pair<std::size_t, std::string>> lines;
  std::size_t number = 0;
  // The test is <= so that an empty text still gives one empty line. A text that ends in a newline
  // gives an empty last line too, which the parsers skip.
  for (std::size_t from = 0; from <= text.size();) {
    std::size_t to = text.find('\n', from);
    if (to == std::string::npos) to = text.size();
    std::string line = text.substr(from, to - from);
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
    const std::size_t lead = line.find_first_not_of(" \t");
    line = lead == std::string::npos ? std::string() : line.substr(lead);
    lines.emplace_back(++number, line);
    from = to + 1;
  }
  return lines;
}

// The bytes of the hex digits after the record mark; nullopt for an odd count or a non-digit.
std::optional<std::vector<uint8_t>> hex_bytes(const std::string& digits) {
  if (digits.size() % 2 != 0) return std::nullopt;
  std::vector<uint8_t> out;
  out.reserve(digits.size() / 2);
  for (std::size_t i = 0; i < digits.size(); i += 2) {
    unsigned value = 0;
    for (std::size_t k = 0; k < 2; ++k) {
      const char c = digits[i + k];
      if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
      value = value * 16 + static_cast<unsigned>(std::isdigit(static_cast<unsigned char>(c))
                                                     ? c - '0'
                                                     : std::tolower(c) - 'a' + 10);
    }
    out.push_back(static_cast<uint8_t>(value));
  }
  return out;
}

void parse_intel(const std::string& text, Placer& placer, const std::string& name) {
  uint64_t base = 0;
  bool ended = false;
  std::size_t last_line = 0;
  for (const auto& [number, line] : text_lines(text)) {
    last_line = number;
    if (line.empty() || ended) continue;
    if (line[0] != ':') placer.fail(number, "not an Intel HEX record (no \":\")");
    const auto bytes = hex_bytes(line.substr(1));
    // Five bytes is a record without data: length, two address bytes, type and checksum. The fixed
    // indexes b[0] to b[3] below depend on this check.
    if (!bytes || bytes->size() < 5) placer.fail(number, "a malformed Intel HEX record");
    const std::vector<uint8_t>& b = *bytes;
    if (b[0] + 5u != b.size())
      placer.fail(number, "the record's length byte says " + std::to_string(b[0]) +
                              " data bytes, the line holds " + std::to_string(b.size() - 5));
    // The checksum byte is part of the sum, so a good record adds up to 0 modulo 256: for
    // ":00000001FF", 0x01 + 0xFF = 0x100, which leaves 0.
    uint8_t sum = 0;
    for (uint8_t x : b) sum = static_cast<uint8_t>(sum + x);
    if (sum != 0) placer.fail(number, "checksum error");
    const unsigned offset = (b[1] << 8) | b[2];
    const uint8_t type = b[3];
    const std::size_t count = b[0];
    switch (type) {
      case 0x00:
        // The address within a record wraps at 64 KB without carrying into the base: with offset
        // 0xFFFF, the second byte goes to base + 0x0000.
        for (std::size_t i = 0; i < count; ++i)
          placer.put(number, base + ((offset + i) & 0xFFFF), b[4 + i]);
        break;
      case 0x01: ended = true; break;
      case 0x02:
        if (count != 2) placer.fail(number, "a malformed segment address record");
        // A segment counts in units of 16 bytes, so 0x1000 gives base 0x10000. The new base
        // replaces the old one, whichever of the two address record types set it.
        base = static_cast<uint64_t>((b[4] << 8) | b[5]) << 4;
        break;
      case 0x04:
        if (count != 2) placer.fail(number, "a malformed linear address record");
        // These are the upper 16 bits of a 32-bit address: 0x0001 gives base 0x10000, which holds
        // until the next address record.
        base = static_cast<uint64_t>((b[4] << 8) | b[5]) << 16;
        break;
      case 0x03:
      case 0x05: break;  // where a program starts: nothing for a part
      default: placer.fail(number, "unknown Intel HEX record type " + std::to_string(type));
    }
  }
  if (!ended)
    throw ImageError(name + ":" + std::to_string(last_line) +
                     ": no end-of-file record (a file cut short?)");
}

// srec_cat ends a file with a count record (S5, S6) and no termination record when there is no
// start address; objcopy ends it with a termination record (S7-S9). One of the two must be
// there, so that a file cut short at a line's end is not taken for a smaller image; a count
// must match the data records before it.
void parse_motorola(const std::string& text, Placer& placer, const std::string& name) {
  bool ended = false;
  bool counted = false;
  uint32_t data_records = 0;
  std::size_t last_line = 0;
  for (const auto& [number, line] : text_lines(text)) {
    last_line = number;
    if (line.empty() || ended) continue;
    if (line.size() < 4 || line[0] != 'S' || !std::isdigit(static_cast<unsigned char>(line[1])))
      placer.fail(number, "not an S-record (no \"S0\"-\"S9\")");
    const int type = line[1] - '0';
    const auto bytes = hex_bytes(line.substr(2));
    if (!bytes || bytes->size() < 3) placer.fail(number, "a malformed S-record");
    const std::vector<uint8_t>& b = *bytes;
    // The count byte covers everything after itself, that is address, data and checksum: a record
    // with a two-byte address and 16 data bytes says 0x13, or 19.
    if (b[0] + 1u != b.size())
      placer.fail(number, "the record's count byte says " + std::to_string(b[0]) +
                              " bytes, the line holds " + std::to_string(b.size() - 1));
    uint8_t sum = 0;
    for (std::size_t i = 0; i + 1 < b.size(); ++i) sum = static_cast<uint8_t>(sum + b[i]);
    // The checksum is the ones' complement of the sum of the bytes before it, so it is left out of
    // the loop above: "S9030000FC" sums to 0x03, whose complement is 0xFC.
    if (static_cast<uint8_t>(~sum) != b.back()) placer.fail(number, "checksum error");
    std::size_t address_bytes = 2;
    switch (type) {
      case 0:
      case 1:
      case 5:
      case 9: address_bytes = 2; break;
      case 2:
      case 6:
      case 8: address_bytes = 3; break;
      case 3:
      case 7: address_bytes = 4; break;
      default: placer.fail(number, "unknown S-record type S" + std::to_string(type));
    }
    // The count byte, the address and the checksum must all be there. The earlier minimum of three
    // bytes does not ensure this, as the address length is known only once the type is.
    if (b.size() < 2 + address_bytes) placer.fail(number, "a malformed S-record");
    uint64_t address = 0;
    for (std::size_t i = 0; i < address_bytes; ++i) address = (address << 8) | b[1 + i];
    if (type >= 1 && type <= 3) {
      ++data_records;
      for (std::size_t i = 1 + address_bytes; i + 1 < b.size(); ++i)
        placer.put(number, address + (i - 1 - address_bytes), b[i]);
    }
    // In a count record the address field holds the number of S1, S2 and S3 records so far. It
    // does not set `ended`, so a termination record that follows is still checked.
    if (type == 5 || type == 6) {
      if (address != data_records)
        placer.fail(number, "the count record says " + std::to_string(address) +
                                " data records, the file has " + std::to_string(data_records) +
                                " before it");
      counted = true;
    }
    if (type >= 7) ended = true;
  }
  if (!ended && !counted)
    throw ImageError(name + ":" + std::to_string(last_line) +
                     ": no count record (S5, S6) or termination record (S7-S9): a file cut "
                     "short?");
}

void parse_raw(const std::string& text, Image& image, const std::string& name,
               const ImageReadRules& rules) {
  uint64_t length = text.size();
  // A start at or past the part's end leaves no room, instead of an unsigned difference that
  // wraps. For a capacity of 0x8000 and a start of 0x6000, 0x2000 bytes fit.
  const uint64_t room = rules.capacity > rules.start ? rules.capacity - rules.start : 0;
  if (length > room) {
    if (!rules.truncate)
      throw ImageError(name + ": " + std::to_string(length) + " bytes" +
                       (rules.start != 0 ? " from " + hex32(rules.start) : std::string()) +
                       " do not fit the " + rules.part_name + " (" +
                       std::to_string(rules.capacity) + " bytes); --truncate cuts it");
    length = room;
  }
  for (uint64_t i = 0; i < length; ++i)
    image.set(static_cast<uint32_t>(rules.start + i), static_cast<uint8_t>(text[i]));
}

}  // namespace

ImageFormat format_by_content(const std::string& text) {
  if (!text.empty() && text[0] == ':') return ImageFormat::kIntel;
  if (text.size() >= 2 && text[0] == 'S' && std::isdigit(static_cast<unsigned char>(text[1])))
    return ImageFormat::kMotorola;
  return ImageFormat::kRaw;
}

ImageFormat format_by_name(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::size_t dot = path.find_last_of('.');
  // A dot in a directory's name is not an extension: "rom.hex/dump" is raw.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
    return ImageFormat::kRaw;
  const std::string ext = lower(path.substr(dot + 1));
  if (ext == "hex" || ext == "ihx") return ImageFormat::kIntel;
  if (ext == "s19" || ext == "s28" || ext == "s37" || ext == "srec" || ext == "mot")
    return ImageFormat::kMotorola;
  return ImageFormat::kRaw;
}

Image parse_image(const std::string& text, const std::string& name, const ImageReadRules& rules) {
  Image image(rules.capacity);
  image.source = name;
  ImageFormat format = rules.format;
  if (format == ImageFormat::kByContent) format = format_by_content(text);
  // Tested after the content has settled the format, so a start address is also refused for a file
  // that merely turns out to be HEX or S-records.
  if (format != ImageFormat::kRaw && rules.start != 0)
    throw ImageError(name +
                     ": --start goes with raw images; HEX and S-record files carry "
                     "their addresses (--offset moves them)");
  if (format == ImageFormat::kRaw) {
    parse_raw(text, image, name, rules);
  } else {
    Placer placer(image, name, rules);
    if (format == ImageFormat::kIntel)
      parse_intel(text, placer, name);
    else
      parse_motorola(text, placer, name);
  }
  // An empty file, or a HEX file with nothing but its end record, passes the parser without an
  // error and is stopped here.
  if (image.cells() == 0) throw ImageError(name + ": the image holds no data");
  return image;
}

Image read_image_file(const std::string& path, const ImageReadRules& rules) {
  // With an error code, is_directory answers false for a path it cannot examine instead of
  // throwing, and the open below then gives the reason.
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec))
    throw ImageError("cannot read the image \"" + path + "\": it is a directory");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ImageError("cannot read the image \"" + path + "\": " + std::strerror(errno));
  // Even with comments and long records no image of a 64 KB part comes near this; a larger
  // file is something else, and is not read into memory whole.
  constexpr std::size_t kLargestImageFile = 16u << 20;
  std::string text;
  char chunk[1 << 16];
  // The size is tested before each chunk, so at most one chunk beyond the limit is held. A short
  // last chunk is still appended, because gcount is tested and not the stream's state.
  while (text.size() <= kLargestImageFile && in.read(chunk, sizeof chunk).gcount() > 0)
    text.append(chunk, static_cast<std::size_t>(in.gcount()));
  if (in.bad()) throw ImageError("cannot read the image \"" + path + "\"");
  if (text.size() > kLargestImageFile)
    throw ImageError(path + ": larger than 16 MB, too large for an image of a part");
  return parse_image(text, path, rules);
}

bool fits_addresses(uint32_t offset, std::size_t size) {
  // Added in 64 bits, as a 32-bit sum would wrap. An end of exactly 0x100000000 is allowed, since
  // the last byte is then at 0xFFFFFFFF: offset 0xFFFF0000 takes 0x10000 bytes and no more.
  return offset + static_cast<uint64_t>(size) <= 0x100000000ull;
}

std::string format_image(const std::vector<uint8_t>& bytes, ImageFormat format, uint32_t offset) {
  if (format == ImageFormat::kRaw || format == ImageFormat::kByContent)
    return std::string(bytes.begin(), bytes.end());
  if (!fits_addresses(offset, bytes.size()))
    throw ImageError("--offset " + hex32(offset) + " puts the image's end past 0xFFFFFFFF, " +
                     "beyond what HEX and S-records can address");
  constexpr std::size_t kPerLine = 16;
  std::string out;
  char line[80];
  const uint64_t top = offset + static_cast<uint64_t>(bytes.size());
  if (format == ImageFormat::kIntel) {
    // Starts at 0 because a reader's base is 0 until an address record changes it, so data below
    // 0x10000 needs none.
    uint32_t upper = 0;
    for (std::size_t at = 0, n = 0; at < bytes.size(); at += n) {
      const uint64_t address = offset + static_cast<uint64_t>(at);
      const auto high = static_cast<uint32_t>(address >> 16);
      if (high != upper) {
        upper = high;
        // The two's complement of length 2, type 4 and both address bytes: for high = 1 the sum is
        // 7 and the record reads ":020000040001F9".
        const auto sum = static_cast<uint8_t>(-(2 + 4 + (high >> 8) + (high & 0xFF)));
        std::snprintf(line, sizeof line, ":02000004%04X%02X\n", high & 0xFFFF, sum);
        out += line;
      }
      // A record stays within its 64 KB page, as HEX readers count addresses.
      n = std::min(kPerLine, bytes.size() - at);
      // From address 0xFFF8 a record takes 8 bytes, and the next pass starts at 0x10000 with a new
      // address record.
      n = std::min<std::size_t>(n, 0x10000 - (address & 0xFFFF));
      const auto low = static_cast<uint32_t>(address & 0xFFFF);
      uint8_t sum = static_cast<uint8_t>(n + (low >> 8) + (low & 0xFF));
      std::snprintf(line, sizeof line, ":%02zX%04X00", n, low);
      out += line;
      for (std::size_t i = 0; i < n; ++i) {
        std::snprintf(line, sizeof line, "%02X", bytes[at + i]);
        out += line;
        sum = static_cast<uint8_t>(sum + bytes[at + i]);
      }
      std::snprintf(line, sizeof line, "%02X\n", static_cast<uint8_t>(-sum));
      out += line;
    }
    out += ":00000001FF\n";
    return out;
  }
  // S-records: S1 while every address fits 16 bits, else S2 or S3, with the matching end.
  const int address_bytes = top <= 0x10000 ? 2 : top <= 0x1000000 ? 3 : 4;
  // The address width picks both types: 2 bytes give S1 and S9, 3 give S2 and S8, 4 give S3 and
  // S7.
  const char data_type = static_cast<char>('0' + address_bytes - 1);
  const char end_type = static_cast<char>('0' + 11 - address_bytes);
  // Appends one whole record, with the address written high byte first. The sum starts from the
  // count because the checksum covers it. Each piece is added to `out` before the shared `line`
  // buffer is used again.
  auto record = [&](char type, uint64_t address, const uint8_t* data, std::size_t n, int width) {
    const std::size_t count = static_cast<std::size_t>(width) + n + 1;
    uint8_t sum = static_cast<uint8_t>(count);
    std::snprintf(line, sizeof line, "S%c%02zX", type, count);
    out += line;
    for (int i = width - 1; i >= 0; --i) {
      const auto byte = static_cast<uint8_t>(address >> (8 * i));
      std::snprintf(line, sizeof line, "%02X", byte);
      out += line;
      sum = static_cast<uint8_t>(sum + byte);
    }
    for (std::size_t i = 0; i < n; ++i) {
      std::snprintf(line, sizeof line, "%02X", data[i]);
      out += line;
      sum = static_cast<uint8_t>(sum + data[i]);
    }
    std::snprintf(line, sizeof line, "%02X\n", static_cast<uint8_t>(~sum));
    out += line;
  };
  record('0', 0, nullptr, 0, 2);
  for (std::size_t at = 0; at < bytes.size(); at += kPerLine)
    record(data_type, offset + static_cast<uint64_t>(at), bytes.data() + at,
           std::min(kPerLine, bytes.size() - at), address_bytes);
  // The termination record is written even when there are no bytes, since parse_motorola refuses a
  // file that has neither it nor a count record.
  record(end_type, 0, nullptr, 0, address_bytes);
  return out;
}

}  // namespace eprom
