/*
 * Computes SHA-1 through nettle and CRC-32 through zlib, and turns hex text into digests. Both
 * parsers pass each character through one digit helper and give up on the whole text at the first
 * bad one. No state is kept between calls.
 */
#include "archive/rom_sums.h"

#include <nettle/sha1.h>
#include <zlib.h>

#include <algorithm>

#include "record/record_decoder.h"

namespace eprom {

namespace {

// Gives -1 for a character that is no hex digit, so callers must test the sign before they shift
// the value.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

Sha1 sha1_of(std::span<const uint8_t> bytes) {
  sha1_ctx ctx;
  sha1_init(&ctx);
  sha1_update(&ctx, bytes.size(), bytes.data());
  Sha1 digest{};
  sha1_digest(&ctx, digest.size(), digest.data());
  return digest;
}

std::string sha1_text(const Sha1& sha1) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(40);
  for (const uint8_t b : sha1) {
    text += kDigits[b >> 4];
    text += kDigits[b & 15];
  }
  return text;
}

std::optional<Sha1> parse_sha1(std::string_view text) {
  if (text.size() != 40) return std::nullopt;
  Sha1 digest{};
  for (std::size_t i = 0; i < digest.size(); ++i) {
    const int high = hex_value(text[2 * i]);
    const int low = hex_value(text[2 * i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    digest[i] = static_cast<uint8_t>(high << 4 | low);
  }
  return digest;
}

std::optional<uint32_t> parse_crc32(std::string_view text) {
  // Eight digits fill the 32 bits, so the shifts below lose none.
  if (text.empty() || text.size() > 8) return std::nullopt;
  uint32_t crc = 0;
  for (const char c : text) {
    const int digit = hex_value(c);
    if (digit < 0) return std::nullopt;
    crc = crc << 4 | static_cast<uint32_t>(digit);
  }
  return crc;
}

uint32_t crc32_of_fill(uint8_t value, uint64_t count) {
  std::array<uint8_t, 4096> block;
  block.fill(value);
  uLong crc = crc32(0L, Z_NULL, 0);
  while (count > 0) {
    // The last round takes what remains: 10,000 bytes go in as 4096, 4096 and 1808.
    const auto n = static_cast<uInt>(std::min<uint64_t>(count, block.size()));
    crc = crc32(crc, block.data(), n);
    count -= n;
  }
  return static_cast<uint32_t>(crc);
}

// The second run's length is needed because the first CRC has to be carried forward over that many
// bytes.
uint32_t crc32_joined(uint32_t first, uint32_t second, uint64_t second_size) {
  return static_cast<uint32_t>(crc32_combine(first, second, static_cast<z_off_t>(second_size)));
}

}  // namespace eprom
