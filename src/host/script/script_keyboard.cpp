#include "host/script/script_keyboard.h"

#include "host/script/pc_keys.h"

namespace eprom {

bool parse_key_script(std::string_view text, std::vector<KeyPress>& keys, std::string& error) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n') continue;
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;  // CR LF line ends
    if (c == '<') {
      const std::size_t close = text.find('>', i + 1);
      const std::size_t line_end = text.find('\n', i + 1);
      if (close == std::string_view::npos || close > line_end) {
        error = "key script: \"<\" without a closing \">\" (write <lt> for the \"<\" key)";
        return false;
      }
      const std::string_view name = text.substr(i + 1, close - i - 1);
      const auto key = named_key(name);
      if (!key) {
        error = "key script: unknown key name <" + std::string(name) + ">";
        return false;
      }
      keys.push_back(*key);
      i = close;
      continue;
    }
    keys.push_back(key_for_char(static_cast<uint8_t>(c)));
  }
  return true;
}

KeyPress ScriptKeyboard::read_key() {
  if (next_ >= keys_.size()) throw ScriptExhausted{};
  return keys_[next_++];
}

}  // namespace eprom
