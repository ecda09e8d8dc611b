#pragma once
// The keyboard of a one-shot command: it answers the program's prompts as the person who typed
// the command would, from a queue of keys the command lines up before each step. When the queue
// is empty the fallback answers (a space by default: it goes on at a mismatch stop and starts
// nothing else).

#include <deque>
#include <functional>
#include <string_view>
#include <utility>

#include "platform/keyboard.h"

namespace eprom {

class AnsweringKeyboard final : public Keyboard {
 public:
  using Fallback = std::function<KeyPress()>;

  KeyPress read_key() override {
    if (queue_.empty()) return fallback_ ? fallback_() : KeyPress{' ', 0x39};
    const KeyPress key = queue_.front();
    queue_.pop_front();
    return key;
  }

  // Keys as typed: every character is its own key (no scan codes are needed by the prompts a
  // command answers).
  void type(std::string_view text) {
    for (const char ch : text) queue_.push_back(KeyPress{static_cast<uint8_t>(ch), 0});
  }
  void press_enter() { queue_.push_back(KeyPress{0x0D, 0x1C}); }
  void clear() { queue_.clear(); }
  void set_fallback(Fallback fallback) { fallback_ = std::move(fallback); }

 private:
  std::deque<KeyPress> queue_;
  Fallback fallback_;
};

}  // namespace eprom
