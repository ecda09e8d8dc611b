#include <algorithm>
#include <cctype>

#include "images/hex_digits.h"
#include "images/record_formats.h"
#include "platform/counted.h"

namespace eprom {

namespace {

constexpr std::size_t kMostBytes = TextReader::kLongestLine / 2;
constexpr std::size_t kPerRecord = 16;
constexpr std::size_t kLongestWritten = 2 + 2 * (1 + 4 + kPerRecord + 1) + 1;

// The address bytes of each record type, S0 to S9; 0 for the S4 no one defines.
constexpr int kAddressBytes[10] = {2, 2, 3, 4, 0, 2, 3, 4, 3, 2};

char* put_record(char* out, char type, uint64_t address, const uint8_t* data, std::size_t n,
                 int width) {
  const std::size_t count = static_cast<std::size_t>(width) + n + 1;
  *out++ = 'S';
  *out++ = type;
  out = put_hex(out, static_cast<uint8_t>(count));
  auto sum = static_cast<uint8_t>(count);
  for (int i = width - 1; i >= 0; --i) {
    const auto byte = static_cast<uint8_t>(address >> (8 * i));
    out = put_hex(out, byte);
    sum = static_cast<uint8_t>(sum + byte);
  }
  for (std::size_t i = 0; i < n; ++i) {
    out = put_hex(out, data[i]);
    sum = static_cast<uint8_t>(sum + data[i]);
  }
  out = put_hex(out, static_cast<uint8_t>(~sum));
  *out++ = '\n';
  return out;
}

}  // namespace

// srec_cat ends a file with a count record (S5, S6) and no termination record when there is no
// start address; objcopy ends it with a termination record (S7-S9). One of the two must be
// there, so that a file cut short at a line's end is not taken for a smaller image; a count
// must match the data records before it. Nothing but S-records may follow a count record; no
// S-record may follow the termination record, since readers differ on whether its data counts.
ImageFormat read_s_records(TextReader& in, Placer& placer) {
  std::size_t ended_on = 0;  // the termination record's line
  bool counted = false;
  uint32_t data_records = 0;
  int widest = 0;
  uint8_t b[kMostBytes];
  std::string_view line;
  while (in.next_line(line)) {
    const std::size_t number = in.number();
    const auto fail = [&](const std::string& what) { refuse_line(in.name(), number, what); };
    if (line.empty()) continue;
    const bool record =
        line.size() >= 2 && line[0] == 'S' && std::isdigit(static_cast<unsigned char>(line[1]));
    if (ended_on != 0) {
      if (record)
        fail("an S-record after the termination record on line " + std::to_string(ended_on));
      continue;  // what follows the end is not the image's
    }
    if (!record) fail("not an S-record (no \"S0\"-\"S9\")");
    if (in.cut()) fail("a line longer than any S-record");
    const int type = line[1] - '0';
    const int size = decode_hex(line.substr(2), b, sizeof b);
    if (size < 3) fail("a malformed S-record");
    if (b[0] + 1 != size)
      fail("the record's count byte says " + eprom::counted(b[0], "byte") + ", the line holds " +
           std::to_string(size - 1));
    uint8_t sum = 0;
    for (int i = 0; i + 1 < size; ++i) sum = static_cast<uint8_t>(sum + b[i]);
    if (static_cast<uint8_t>(~sum) != b[size - 1]) fail("checksum error");
    const int width = kAddressBytes[type];
    if (width == 0) fail("unknown S-record type S" + std::to_string(type));
    if (size < 2 + width) fail("a malformed S-record");
    uint64_t address = 0;
    for (int i = 0; i < width; ++i) address = (address << 8) | b[1 + i];
    const uint8_t* data = b + 1 + width;
    const auto n = static_cast<std::size_t>(size - 2 - width);
    if (type >= 1 && type <= 3) {
      ++data_records;
      widest = std::max(widest, width);
      placer.put(number, address, data, n);
    } else if (type == 5 || type == 6) {
      if (n != 0) fail("a count record (S5, S6) must hold no data");
      if (address != data_records)
        fail("the count record says " + std::to_string(address) + " data records, the file has " +
             std::to_string(data_records) + " before it");
      counted = true;
    } else if (type >= 7) {
      ended_on = number;
    }
  }
  if (ended_on == 0 && !counted)
    refuse_line(in.name(), in.position_line(),
                "no count record (S5, S6) or termination record (S7-S9): a file cut short?");
  switch (widest) {
    case 2: return ImageFormat::kS19;
    case 3: return ImageFormat::kS28;
    case 4: return ImageFormat::kS37;
    default: return ImageFormat::kMotorola;
  }
}

std::string s_record_text(const std::vector<uint8_t>& bytes, uint32_t offset, int address_bytes) {
  // An empty header, a data record a 16-byte run, and the termination record that matches.
  const char data_type = static_cast<char>('0' + address_bytes - 1);
  const char end_type = static_cast<char>('0' + 11 - address_bytes);
  std::string out((bytes.size() / kPerRecord + 3) * kLongestWritten, '\0');
  char* p = put_record(out.data(), '0', 0, nullptr, 0, 2);
  for (std::size_t at = 0; at < bytes.size(); at += kPerRecord)
    p = put_record(p, data_type, offset + static_cast<uint64_t>(at), bytes.data() + at,
                   std::min(kPerRecord, bytes.size() - at), address_bytes);
  p = put_record(p, end_type, 0, nullptr, 0, address_bytes);
  out.resize(static_cast<std::size_t>(p - out.data()));
  return out;
}

}  // namespace eprom
