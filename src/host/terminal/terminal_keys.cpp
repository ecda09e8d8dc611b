/*
 * Turns getch() values into PC keys in two stages. Bytes are assembled into characters with the
 * locale's mbrtowc, then either joined to a held Esc as an Alt key or mapped by pc_key; curses key
 * codes skip the assembly. A held Esc and an unfinished character survive between calls, so settle
 * must follow each burst, or they would combine with a key typed later.
 */
#include "host/terminal/terminal_keys.h"

#include <curses.h>

#include <cwchar>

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
  // Beyond ASCII there is no PC key to name, so the code page byte goes out with scan code 0.
  if (const auto byte = cp437_byte(static_cast<char32_t>(value))) return KeyPress{*byte, 0};
  return std::nullopt;
}

namespace {

constexpr unsigned kEsc = 0x1B;
constexpr unsigned kLastByte = 0xFF;
constexpr unsigned char kHighBit = 0x80;

void append(std::vector<KeyPress>& keys, std::optional<KeyPress> key) {
  if (key) keys.push_back(*key);
}

// The Alt form of a key curses recognised: Alt+F1 to Alt+F10 have codes; the others none.
std::optional<KeyPress> alt_form_of_key_code(int value) {
  for (int n = 1; n <= 10; ++n)
    if (value == KEY_F(n)) return alt_function_key(n);
  return std::nullopt;
}

}  // namespace

void TerminalKeyDecoder::take(int value, std::vector<KeyPress>& keys) {
  if (value < 0) return;
  // Curses numbers its KEY_ codes above 0xFF, so the value alone tells a byte from a key code.
  if (static_cast<unsigned>(value) <= kLastByte) {
    take_byte(static_cast<unsigned char>(value), keys);
    return;
  }
  while (!held_.empty()) first_held_is_meta(keys);
  if (esc_held_) {
    esc_held_ = false;
    append(keys, alt_form_of_key_code(value));
    return;
  }
  append(keys, pc_key(true, static_cast<unsigned>(value)));
}

void TerminalKeyDecoder::settle(std::vector<KeyPress>& keys) {
  while (!held_.empty()) first_held_is_meta(keys);
  if (esc_held_) keys.push_back(kKeyEsc);
  esc_held_ = false;
}

void TerminalKeyDecoder::take_byte(unsigned char byte, std::vector<KeyPress>& keys) {
  if (held_.empty() && (byte & kHighBit) == 0) {
    take_character(byte, keys);
    return;
  }
  held_ += static_cast<char>(byte);
  wchar_t wide = 0;
  // Only the newest byte is passed, because state_ already carries the earlier ones; passing held_
  // whole would count them twice.
  const std::size_t used = std::mbrtowc(&wide, &held_.back(), 1, &state_);
  if (used == static_cast<std::size_t>(-2)) return;  // more bytes to come
  if (used == static_cast<std::size_t>(-1)) {
    first_held_is_meta(keys);
    return;
  }
  held_.clear();
  take_character(static_cast<unsigned>(wide), keys);
}

void TerminalKeyDecoder::take_character(unsigned value, std::vector<KeyPress>& keys) {
  if (value == kEsc) {
    // Esc Esc is two Escs, however quickly typed: the first stands alone.
    if (esc_held_) keys.push_back(kKeyEsc);
    esc_held_ = true;
    return;
  }
  if (esc_held_) {
    esc_held_ = false;
    // An Esc before a character beyond ASCII is dropped together with it.
    if (value < kHighBit) append(keys, alt_key(static_cast<uint8_t>(value)));
    return;
  }
  append(keys, pc_key(false, value));
}

void TerminalKeyDecoder::first_held_is_meta(std::vector<KeyPress>& keys) {
  const auto meta = static_cast<unsigned char>(held_.front());
  // Copied before held_ is cleared, since take_byte may fill held_ again. In UTF-8, 0xE1 then 'x'
  // is no character: 0xE1 without its high bit is 0x61, giving Alt with 'a', and 'x' is taken
  // again as a plain key. Each round drops one byte, so the recursion ends.
  const std::string rest = held_.substr(1);
  held_.clear();
  state_ = std::mbstate_t{};
  if (esc_held_) keys.push_back(kKeyEsc);
  esc_held_ = false;
  append(keys, alt_key(static_cast<uint8_t>(meta & ~kHighBit)));
  for (const char c : rest) take_byte(static_cast<unsigned char>(c), keys);
}

}  // namespace eprom
