#pragma once
// Keys from a script instead of a terminal, for tests and automation.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keyboard.h"
#include "platform/result.h"

namespace eprom {

// Thrown when the program asks for a key and the script has none left.
struct ScriptExhausted {};

// Parses the key-script notation: every character but a newline is the key that types it,
// <Name> is a named key. Fails with a message naming the line and the fault for an unknown
// name or an unclosed "<".
Result<std::vector<KeyPress>> parse_key_script(std::string_view text);

class ScriptKeyboard final : public Keyboard {
 public:
  explicit ScriptKeyboard(std::vector<KeyPress> keys) : keys_(std::move(keys)) {}
  ScriptKeyboard() = default;
  KeyPress read_key() override;
  void append(const std::vector<KeyPress>& more) {
    keys_.insert(keys_.end(), more.begin(), more.end());
  }
  std::size_t remaining() const { return keys_.size() - next_; }

 private:
  std::vector<KeyPress> keys_;
  std::size_t next_ = 0;
};

}  // namespace eprom
