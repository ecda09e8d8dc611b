/*
 * Turns characters and key names into key presses, each a character code with the scan code of its
 * key. A table built at compile time gives the scan codes for key_for_char, and named_key calls
 * that function for the one name that stands for a printable character.
 */
#include "host/script/pc_keys.h"

#include <array>
#include <string>
#include <utility>

namespace eprom {

namespace {

// Scan code of the key that carries each printable character, shifted or not.
constexpr std::array<uint8_t, 128> scan_table() {
  std::array<uint8_t, 128> t{};
  // Neighbouring keys have consecutive scan codes, so one start value serves a row: '1' and '!'
  // get 0x02, '2' and '@' 0x03. Both strings must have the same length and order.
  auto row = [&t](std::string_view plain, std::string_view shifted, uint8_t first) {
    for (std::size_t i = 0; i < plain.size(); ++i) {
      t[static_cast<uint8_t>(plain[i])] = static_cast<uint8_t>(first + i);
      t[static_cast<uint8_t>(shifted[i])] = static_cast<uint8_t>(first + i);
    }
  };
  row("1234567890-=", "!@#$%^&*()_+", 0x02);
  row("qwertyuiop[]", "QWERTYUIOP{}", 0x10);
  row("asdfghjkl;'`", "ASDFGHJKL:\"~", 0x1E);
  row("\\zxcvbnm,./", "|ZXCVBNM<>?", 0x2B);
  t[' '] = 0x39;
  return t;
}

constexpr std::array<uint8_t, 128> kScan = scan_table();

}  // namespace

KeyPress key_for_char(uint8_t ch) {
  // Must come before the Ctrl range, which also holds 0x08, 0x09 and 0x0D.
  switch (ch) {
    case 0x0D: return kKeyEnter;
    case 0x1B: return kKeyEsc;
    case 0x08: return kKeyBackspace;
    case 0x09: return kKeyTab;
    default: break;
  }
  // 0x03 gives 'c', so scan code 0x2E.
  if (ch >= 0x01 && ch <= 0x1A) return KeyPress{ch, kScan['a' + ch - 1]};  // Ctrl + letter
  // Codes without a table entry, such as 0 and 0x7F, get scan code 0.
  if (ch < 0x80) return KeyPress{ch, kScan[ch]};
  return KeyPress{ch, 0};  // typed on the numeric pad with Alt held
}

std::optional<KeyPress> named_key(std::string_view name) {
  static const std::pair<std::string_view, KeyPress> kNames[] = {
      {"Enter", kKeyEnter},         {"Esc", kKeyEsc},   {"Up", kKeyUp},
      {"Down", kKeyDown},           {"Left", kKeyLeft}, {"Right", kKeyRight},
      {"Home", kKeyHome},           {"End", kKeyEnd},   {"PgUp", kKeyPgUp},
      {"PgDn", kKeyPgDn},           {"Ins", kKeyIns},   {"Del", kKeyDel},
      {"Backspace", kKeyBackspace}, {"Tab", kKeyTab},   {"lt", key_for_char('<')},
  };
  for (const auto& [n, key] : kNames)
    if (n == name) return key;
  if (name.size() >= 2 && name[0] == 'F') {
    const std::string digits(name.substr(1));
    // Whole-string matches refuse F0, F01 and F11, and leave std::stoi only valid numbers.
    if (digits == "1" || digits == "2" || digits == "3" || digits == "4" || digits == "5" ||
        digits == "6" || digits == "7" || digits == "8" || digits == "9" || digits == "10")
      return function_key(std::stoi(digits));
  }
  return std::nullopt;
}

}  // namespace eprom
