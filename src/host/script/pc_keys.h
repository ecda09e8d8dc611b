#pragma once
// The character and scan codes a PC BIOS gives for the keys of a US keyboard.

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/keyboard.h"

namespace eprom {

// The key that types this character (Shift and Ctrl as needed).
KeyPress key_for_char(uint8_t ch);
// A named key of the key-script notation: "Enter", "Up", "F1", "lt", "Alt-Q", "Alt-F1" ...
std::optional<KeyPress> named_key(std::string_view name);
// The key the BIOS gives for Alt with the key that types this character: character code 0 and
// the scan code of Alt with it (letters in either case, digits, "-" and "="). None where the
// BIOS gives nothing for the Alt form.
std::optional<KeyPress> alt_key(uint8_t ch);

inline constexpr KeyPress kKeyEnter{0x0D, 0x1C};
inline constexpr KeyPress kKeyEsc{0x1B, 0x01};
inline constexpr KeyPress kKeyBackspace{0x08, 0x0E};
inline constexpr KeyPress kKeyTab{0x09, 0x0F};
inline constexpr KeyPress kKeyUp{0x00, 0x48};
inline constexpr KeyPress kKeyDown{0x00, 0x50};
inline constexpr KeyPress kKeyLeft{0x00, 0x4B};
inline constexpr KeyPress kKeyRight{0x00, 0x4D};
inline constexpr KeyPress kKeyHome{0x00, 0x47};
inline constexpr KeyPress kKeyEnd{0x00, 0x4F};
inline constexpr KeyPress kKeyPgUp{0x00, 0x49};
inline constexpr KeyPress kKeyPgDn{0x00, 0x51};
inline constexpr KeyPress kKeyIns{0x00, 0x52};
inline constexpr KeyPress kKeyDel{0x00, 0x53};
// F1 to F10 have the scan codes 0x3B to 0x44.
constexpr KeyPress function_key(int n) { return KeyPress{0x00, static_cast<uint8_t>(0x3A + n)}; }
// Alt+F1 to Alt+F10 have the scan codes 0x68 to 0x71.
constexpr KeyPress alt_function_key(int n) {
  return KeyPress{0x00, static_cast<uint8_t>(0x67 + n)};
}

}  // namespace eprom
