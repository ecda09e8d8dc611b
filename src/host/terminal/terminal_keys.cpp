/*
 * Maps one curses key to a PC key: KEY_ codes go through their own table, characters through Enter
 * and DEL first, then ASCII, then the CP437 glyphs.
 */
#include "host/terminal/terminal_keys.h"

#include <curses.h>

#include "host/script/pc_keys.h"
#include "host/terminal/cp437.h"

namespace eprom {

std::optional<KeyPress> pc_key(bool is_key_code, unsigned value) {
  if (is_key_code) {
    switch (value) {
      case KEY_UP: return kKeyUp;
      case KEY_DOWN: return kKeyDown;
      case KEY_LEFT: return kKeyLeft;
      case KEY_RIGHT: return kKeyRight;
      case KEY_HOME: return kKeyHome;
      case KEY_END: return kKeyEnd;
      case KEY_PPAGE: return kKeyPgUp;
      case KEY_NPAGE: return kKeyPgDn;
      case KEY_IC: return kKeyIns;
      case KEY_DC: return kKeyDel;
      case KEY_BACKSPACE: return kKeyBackspace;
      case KEY_ENTER: return kKeyEnter;
      case KEY_BTAB: return KeyPress{0x00, 0x0F};
      default: break;
    }
    // Only F1 to F10 match; F11, like other unlisted codes, gives no value.
    for (int n = 1; n <= 10; ++n)
      if (value == static_cast<unsigned>(KEY_F(n))) return function_key(n);
    return std::nullopt;
  }
  switch (value) {
    case '\n':
    case '\r': return kKeyEnter;
    case 0x7F: return kKeyBackspace;  // what most terminals send for Backspace
    default: break;
  }
  if (value < 0x80) return key_for_char(static_cast<uint8_t>(value));
  // From 0x80 up the value is a Unicode character, so é (0xE9) becomes byte 0x82 with scan code 0.
  if (const auto byte = cp437_byte(static_cast<char32_t>(value))) return KeyPress{*byte, 0};
  return std::nullopt;
}

}  // namespace eprom
