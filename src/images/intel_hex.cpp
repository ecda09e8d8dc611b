#include <algorithm>

#include "images/hex_digits.h"
#include "images/record_formats.h"
#include "platform/counted.h"

namespace eprom {

namespace {

constexpr std::size_t kMostBytes = TextReader::kLongestLine / 2;
constexpr std::size_t kPerRecord = 16;
constexpr std::size_t kLongestWritten = 1 + 2 * (5 + kPerRecord) + 1;

std::string type_text(uint8_t type) {
  char text[2];
  put_hex(text, type);
  return {text, 2};
}

char* put_record(char* out, uint8_t type, uint16_t address, const uint8_t* data, std::size_t n) {
  *out++ = ':';
  auto sum = static_cast<uint8_t>(n + (address >> 8) + (address & 0xFF) + type);
  out = put_hex(out, static_cast<uint8_t>(n));
  out = put_hex(out, static_cast<uint8_t>(address >> 8));
  out = put_hex(out, static_cast<uint8_t>(address & 0xFF));
  out = put_hex(out, type);
  for (std::size_t i = 0; i < n; ++i) {
    out = put_hex(out, data[i]);
    sum = static_cast<uint8_t>(sum + data[i]);
  }
  out = put_hex(out, static_cast<uint8_t>(-sum));
  *out++ = '\n';
  return out;
}

}  // namespace

// Under an extended linear address record (type 04), and before any address record, a
// record's addresses run on from its first, past 0xFFFF too; under an extended segment address
// record (type 02) they wrap round within the 64 KB segment, as the 8086's offsets do.
void read_intel_hex(TextReader& in, Placer& placer) {
  uint64_t base = 0;
  bool segmented = false;
  uint8_t b[kMostBytes];
  std::string_view line;
  while (in.next_line(line)) {
    const std::size_t number = in.number();
    const auto fail = [&](const std::string& what) { refuse_line(in.name(), number, what); };
    if (line.empty()) continue;
    if (line[0] != ':') fail("not an Intel HEX record (no \":\")");
    if (in.cut()) fail("a line longer than any Intel HEX record");
    const int size = decode_hex(line.substr(1), b, sizeof b);
    if (size < 5) fail("a malformed Intel HEX record");
    const std::size_t count = b[0];
    if (count + 5 != static_cast<std::size_t>(size))
      fail("the record's length byte says " + counted(count, "data byte") + ", the line holds " +
           std::to_string(size - 5));
    uint8_t sum = 0;
    for (int i = 0; i < size; ++i) sum = static_cast<uint8_t>(sum + b[i]);
    if (sum != 0) fail("checksum error");
    const unsigned offset = (b[1] << 8) | b[2];
    const uint8_t type = b[3];
    const uint8_t* data = b + 4;
    switch (type) {
      case 0x00:
        if (!segmented) {
          placer.put(number, base + offset, data, count);
        } else {
          const std::size_t below_wrap = std::min<std::size_t>(count, 0x10000 - offset);
          placer.put(number, base + offset, data, below_wrap);
          placer.put(number, base, data + below_wrap, count - below_wrap);
        }
        break;
      case 0x01:
        if (count != 0) fail("an end-of-file record (type 01) must hold no data");
        return;  // what follows the end is not the image's
      case 0x02:
      case 0x04:
        if (count != 2 || offset != 0)
          fail(std::string(type == 0x02 ? "an extended segment" : "an extended linear") +
               " address record (type " + type_text(type) + ") must hold 2 bytes at address 0000");
        segmented = type == 0x02;
        base = static_cast<uint64_t>((data[0] << 8) | data[1]) << (segmented ? 4 : 16);
        break;
      case 0x03:
      case 0x05:  // where a program starts: nothing for a part
        if (count != 4 || offset != 0)
          fail(std::string(type == 0x03 ? "a start segment" : "a start linear") +
               " address record (type " + type_text(type) + ") must hold 4 bytes at address 0000");
        break;
      default: fail("unknown Intel HEX record type " + type_text(type));
    }
  }
  refuse_line(in.name(), in.position_line(), "no end-of-file record (a file cut short?)");
}

std::string intel_hex_text(const std::vector<uint8_t>& bytes, uint32_t offset) {
  // A data record a 16-byte run, split where a 64 KB page ends, as HEX readers count
  // addresses; a linear address record where a page begins; the end-of-file record.
  const std::size_t pages = bytes.size() / 0x10000 + 2;
  std::string out((bytes.size() / kPerRecord + 2 * pages + 1) * kLongestWritten, '\0');
  char* p = out.data();
  uint32_t upper = 0;
  for (std::size_t at = 0, n = 0; at < bytes.size(); at += n) {
    const uint64_t address = offset + static_cast<uint64_t>(at);
    const auto high = static_cast<uint32_t>(address >> 16);
    if (high != upper) {
      upper = high;
      const uint8_t page[2] = {static_cast<uint8_t>(high >> 8), static_cast<uint8_t>(high)};
      p = put_record(p, 0x04, 0, page, 2);
    }
    n = std::min(
        {kPerRecord, bytes.size() - at, static_cast<std::size_t>(0x10000 - (address & 0xFFFF))});
    p = put_record(p, 0x00, static_cast<uint16_t>(address), bytes.data() + at, n);
  }
  p = put_record(p, 0x01, 0, nullptr, 0);
  out.resize(static_cast<std::size_t>(p - out.data()));
  return out;
}

}  // namespace eprom
