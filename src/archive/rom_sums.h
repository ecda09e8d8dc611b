#pragma once
// The digests a ROM set's catalogue names each ROM by: its size, CRC-32 and SHA-1.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace eprom {

using Sha1 = std::array<uint8_t, 20>;

Sha1 sha1_of(std::span<const uint8_t> bytes);
// 40 lower-case hex digits, as catalogues write them.
std::string sha1_text(const Sha1& sha1);
// The digest 40 hex digits (either case) give; nullopt for anything else.
std::optional<Sha1> parse_sha1(std::string_view text);
// The CRC-32 1 to 8 hex digits give; nullopt for anything else.
std::optional<uint32_t> parse_crc32(std::string_view text);

// The CRC-32 of `count` bytes, each `value`.
uint32_t crc32_of_fill(uint8_t value, uint64_t count);
// The CRC-32 of one run of bytes followed by another, from theirs (zlib's crc32_combine).
uint32_t crc32_joined(uint32_t first, uint32_t second, uint64_t second_size);

}  // namespace eprom
