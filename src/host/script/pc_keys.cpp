/*
 * Maps characters and key names to the pairs of character code and scan code that a PC keyboard
 * gives. One table, built at compile time, holds the scan codes of the printable characters;
 * key_for_char and alt_key look them up in it. named_key reads the names of the key-script
 * notation and passes on to those two, to the function key helpers or to its own list of names.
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
  // The keys of a row have consecutive scan codes, so a key's place in the string gives its code:
  // "a" is 0x1E and "d", two further, 0x20. Both strings must be equally long, as one index walks
  // both. Characters in no row keep 0.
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

// Enter, Backspace and Tab share their codes with Ctrl+M, Ctrl+H and Ctrl+I, so they are picked
// out before the Ctrl range and get their own keys' scan codes. Code 0x03 is Ctrl+C and takes the
// scan code of "c", 0x2E.
KeyPress key_for_char(uint8_t ch) {
  switch (ch) {
    case 0x0D: return kKeyEnter;
    case 0x1B: return kKeyEsc;
    case 0x08: return kKeyBackspace;
    case 0x09: return kKeyTab;
    default: break;
  }
  if (ch >= 0x01 && ch <= 0x1A) return KeyPress{ch, kScan['a' + ch - 1]};  // Ctrl + letter
  if (ch < 0x80) return KeyPress{ch, kScan[ch]};
  return KeyPress{ch, 0};  // typed on the numeric pad with Alt held
}

// The digits run on from 0x78 for "1" to 0x80 for "9", and "0" follows at 0x81, as on the key row.
std::optional<KeyPress> alt_key(uint8_t ch) {
  if (ch >= 'a' && ch <= 'z') return KeyPress{0x00, kScan[ch]};
  if (ch >= 'A' && ch <= 'Z') return KeyPress{0x00, kScan[ch]};
  // The digit row's Alt forms have codes of their own, after the function keys'.
  if (ch >= '1' && ch <= '9') return KeyPress{0x00, static_cast<uint8_t>(0x78 + ch - '1')};
  switch (ch) {
    case '0': return KeyPress{0x00, 0x81};
    case '-': return KeyPress{0x00, 0x82};
    case '=': return KeyPress{0x00, 0x83};
    default: return std::nullopt;
  }
}

namespace {

// "F1" to "F10": the number; none for any other name.
std::optional<int> function_number(std::string_view name) {
  if (name.size() < 2 || name.size() > 3 || name[0] != 'F') return std::nullopt;
  int n = 0;
  for (const char c : name.substr(1)) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  // Refuses a leading zero ("F0", "F01") and numbers above 10; the length test has already kept n
  // to two digits.
  if (name[1] == '0' || n < 1 || n > 10) return std::nullopt;
  return n;
}

}  // namespace

std::optional<KeyPress> named_key(std::string_view name) {
  constexpr std::string_view kAlt = "Alt-";
  if (name.starts_with(kAlt)) {
    const std::string_view key = name.substr(kAlt.size());
    // "Alt-F4" is a function key, but "Alt-F" is too short for one and goes on to alt_key as the
    // letter.
    if (const auto n = function_number(key)) return alt_function_key(*n);
    if (key.size() == 1) return alt_key(static_cast<uint8_t>(key[0]));
    return std::nullopt;
  }
  static const std::pair<std::string_view, KeyPress> kNames[] = {
      {"Enter", kKeyEnter},         {"Esc", kKeyEsc},   {"Up", kKeyUp},
      {"Down", kKeyDown},           {"Left", kKeyLeft}, {"Right", kKeyRight},
      {"Home", kKeyHome},           {"End", kKeyEnd},   {"PgUp", kKeyPgUp},
      {"PgDn", kKeyPgDn},           {"Ins", kKeyIns},   {"Del", kKeyDel},
      {"Backspace", kKeyBackspace}, {"Tab", kKeyTab},   {"lt", key_for_char('<')},
  };
  // Names match exactly, case included. "lt" is there because a plain "<" opens a name in a
  // script.
  for (const auto& [n, key] : kNames)
    if (n == name) return key;
  if (const auto n = function_number(name)) return function_key(*n);
  return std::nullopt;
}

}  // namespace eprom
