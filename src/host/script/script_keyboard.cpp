#include "host/script/script_keyboard.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "host/script/pc_keys.h"

namespace eprom {

namespace {

constexpr std::size_t kLongestNameShown = 40;

// A name as it can be shown on a terminal: control bytes and bytes above 0x7E as \xNN, and no
// more than kLongestNameShown characters of it.
std::string shown(std::string_view name) {
  std::string out;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (i == kLongestNameShown) return out + "...";
    const auto byte = static_cast<unsigned char>(name[i]);
    if (byte < 0x20 || byte > 0x7E || byte == '\\') {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", byte);
      out += hex;
    } else {
      out += static_cast<char>(byte);
    }
  }
  return out;
}

std::string line_of(std::string_view text, std::size_t at) {
  return "line " + std::to_string(1 + std::count(text.begin(), text.begin() + at, '\n'));
}

}  // namespace

Result<std::vector<KeyPress>> parse_key_script(std::string_view text) {
  std::vector<KeyPress> keys;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n') continue;
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;  // CR LF line ends
    if (c == '<') {
      // The name ends at the next ">" of the same line; each byte is looked at once.
      std::size_t close = i + 1;
      while (close < text.size() && text[close] != '>' && text[close] != '\n') ++close;
      if (close == text.size() || text[close] != '>') {
        return Failure{"key script, " + line_of(text, i) +
                       ": \"<\" without a closing \">\" (write <lt> for the \"<\" key)"};
      }
      const std::string_view name = text.substr(i + 1, close - i - 1);
      const auto key = named_key(name);
      if (!key) {
        return Failure{"key script, " + line_of(text, i) + ": unknown key name <" + shown(name) +
                       ">"};
      }
      keys.push_back(*key);
      i = close;
      continue;
    }
    keys.push_back(key_for_char(static_cast<uint8_t>(c)));
  }
  return keys;
}

KeyPress ScriptKeyboard::read_key() {
  if (next_ >= keys_.size()) throw ScriptExhausted{};
  return keys_[next_++];
}

}  // namespace eprom
