#include "host/record/run_png.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

namespace eprom {

namespace {

constexpr std::array<uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr uint8_t kFilterNone = 0;
constexpr uint8_t kFilterUp = 2;  // each byte less the one above it: a repeated row is zeros
constexpr uint32_t kAdlerModulus = 65521;
constexpr uint32_t kLongestMatch = 258;
constexpr uint32_t kShortestMatch = 3;
constexpr unsigned kEndOfBlock = 256;

// A code as deflate's bit stream takes it: the first bit in the lowest.
struct Code {
  uint32_t bits = 0;
  uint8_t length = 0;
};

constexpr uint32_t reversed(uint32_t code, unsigned length) {
  uint32_t r = 0;
  for (unsigned i = 0; i < length; ++i) r |= ((code >> i) & 1u) << (length - 1 - i);
  return r;
}

// The fixed literal/length codes (RFC 1951, 3.2.6).
constexpr Code fixed_code(unsigned symbol) {
  if (symbol < 144) return {reversed(0x30 + symbol, 8), 8};
  if (symbol < 256) return {reversed(0x190 + symbol - 144, 9), 9};
  if (symbol < 280) return {reversed(symbol - 256, 7), 7};
  return {reversed(0xC0 + symbol - 280, 8), 8};
}

constexpr std::array<Code, 256> kLiterals = [] {
  std::array<Code, 256> t{};
  for (unsigned v = 0; v < 256; ++v) t[v] = fixed_code(v);
  return t;
}();

// A repeat of the byte before, `length` times (3 to 258): the length's code and extra bits,
// then distance code 0 (a distance of 1), five bits of zero.
constexpr std::array<Code, kLongestMatch + 1> kRepeats = [] {
  constexpr std::array<uint16_t, 29> kBase = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                              15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                              67, 83, 99, 115, 131, 163, 195, 227, 258};
  constexpr std::array<uint8_t, 29> kExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                              2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
  constexpr unsigned kDistanceBits = 5;
  std::array<Code, kLongestMatch + 1> t{};
  for (uint32_t length = kShortestMatch; length <= kLongestMatch; ++length) {
    std::size_t i = kBase.size() - 1;
    while (kBase[i] > length) --i;
    const Code code = fixed_code(257 + static_cast<unsigned>(i));
    t[length] = {code.bits | ((length - kBase[i]) << code.length),
                 static_cast<uint8_t>(code.length + kExtra[i] + kDistanceBits)};
  }
  return t;
}();

void put_u32(std::vector<uint8_t>& out, uint32_t v) {
  for (const int shift : {24, 16, 8, 0}) out.push_back(static_cast<uint8_t>(v >> shift));
}

// The zlib stream of the filtered rows: one fixed-code block of literals and repeats.
class RunDeflater {
 public:
  explicit RunDeflater(std::vector<uint8_t>& out) : out_(out) {
    out_.push_back(0x78);  // deflate, a 32 KB window
    out_.push_back(0x01);  // no dictionary; the header's check
    put(1, 1);             // the last block
    put(1, 2);             // of fixed codes
  }

  // `count` bytes of `value`.
  void run(uint8_t value, uint32_t count) {
    if (count == 0) return;
    // The Adler-32 of the run at once: each byte adds `value` to a, and a to b.
    const uint64_t n = count;
    adler_b_ = (adler_b_ + n * adler_a_ + value * (n * (n + 1) / 2)) % kAdlerModulus;
    adler_a_ = (adler_a_ + n * value) % kAdlerModulus;
    if (!any_ || last_ != value) {
      put(kLiterals[value].bits, kLiterals[value].length);
      last_ = value;
      any_ = true;
      --count;
    }
    while (count >= kShortestMatch) {
      const uint32_t length = std::min(count, kLongestMatch);
      put(kRepeats[length].bits, kRepeats[length].length);
      count -= length;
    }
    for (; count > 0; --count) put(kLiterals[value].bits, kLiterals[value].length);
  }

  void finish() {
    const Code end = fixed_code(kEndOfBlock);
    put(end.bits, end.length);
    for (; pending_ > 0; pending_ = pending_ > 8 ? pending_ - 8 : 0) {
      out_.push_back(static_cast<uint8_t>(bits_));
      bits_ >>= 8;
    }
    put_u32(out_, static_cast<uint32_t>((adler_b_ << 16) | adler_a_));
  }

 private:
  void put(uint32_t bits, unsigned length) {
    bits_ |= uint64_t{bits} << pending_;
    pending_ += length;
    if (pending_ < 32) return;
    for (int i = 0; i < 4; ++i) {
      out_.push_back(static_cast<uint8_t>(bits_));
      bits_ >>= 8;
    }
    pending_ -= 32;
  }

  std::vector<uint8_t>& out_;
  uint64_t bits_ = 0;
  unsigned pending_ = 0;  // bits in bits_ not yet out
  bool any_ = false;      // a byte has gone out, which a repeat may copy
  uint8_t last_ = 0;
  uint64_t adler_a_ = 1, adler_b_ = 0;
};

// Where the run of `value` that goes on at `x` ends: eight pixels a word while they last.
uint32_t run_end(const uint8_t* row, uint32_t x, uint32_t width, uint8_t value) {
  const uint64_t all = value * 0x0101010101010101ull;
  for (; x + 8 <= width; x += 8) {
    uint64_t word = 0;
    std::memcpy(&word, row + x, sizeof word);
    if (word != all) break;
  }
  while (x < width && row[x] == value) ++x;
  return x;
}

// A chunk: its length, its type, what `fill` appends, and the CRC-32 of the type and data.
template <class Fill>
void chunk(std::vector<uint8_t>& out, std::string_view type, Fill fill) {
  const std::size_t at = out.size();
  put_u32(out, 0);
  out.insert(out.end(), type.begin(), type.end());
  fill();
  const std::size_t length = out.size() - at - 8;
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(length >> (24 - 8 * i));
  const uLong crc = crc32(crc32(0L, Z_NULL, 0), out.data() + at + 4, static_cast<uInt>(length + 4));
  put_u32(out, static_cast<uint32_t>(crc));
}

}  // namespace

std::vector<uint8_t> run_packed_png(uint32_t width, uint32_t height,
                                    std::span<const uint8_t> pixels,
                                    std::span<const PaletteColour> palette) {
  std::vector<uint8_t> out(kSignature.begin(), kSignature.end());
  out.reserve(std::size_t{16} * 1024);
  chunk(out, "IHDR", [&] {
    put_u32(out, width);
    put_u32(out, height);
    out.insert(out.end(), {8, 3, 0, 0, 0});  // 8 bits an index of a palette; no interlace
  });
  chunk(out, "PLTE", [&] {
    for (const PaletteColour& c : palette) out.insert(out.end(), {c.r, c.g, c.b});
  });
  chunk(out, "IDAT", [&] {
    RunDeflater deflater(out);
    for (uint32_t y = 0; y < height; ++y) {
      const uint8_t* row = pixels.data() + std::size_t{y} * width;
      if (y > 0 && std::memcmp(row, row - width, width) == 0) {
        deflater.run(kFilterUp, 1);
        deflater.run(0, width);
        continue;
      }
      deflater.run(kFilterNone, 1);
      for (uint32_t x = 0; x < width;) {
        const uint8_t value = row[x];
        const uint32_t end = run_end(row, x + 1, width, value);
        deflater.run(value, end - x);
        x = end;
      }
    }
    deflater.finish();
  });
  chunk(out, "IEND", [] {});
  return out;
}

}  // namespace eprom
