#pragma once
// The PC's character set: what each byte of the text memory looks like.

#include <cstdint>
#include <optional>

namespace eprom {

// The Unicode character of the glyph the PC shows for a byte (0x00 shows as a blank).
char32_t cp437_glyph(uint8_t byte);
// The byte whose glyph is this character, for keys typed in a UTF-8 terminal.
std::optional<uint8_t> cp437_byte(char32_t ch);

}  // namespace eprom
