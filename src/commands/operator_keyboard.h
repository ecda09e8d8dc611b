#pragma once
// The keyboard of a one-shot command. The jobs call the passes without their prompts, so the
// program asks nothing; only the MC68701 fixture's instructions wait for the person, who
// answers through the operator set here (the shell's own prompt). With none set, a key wait is
// answered with Esc, which abandons whatever asked rather than starting it.

#include <functional>
#include <utility>

#include "platform/keyboard.h"

namespace eprom {

class OperatorKeyboard final : public Keyboard {
 public:
  using Operator = std::function<KeyPress()>;

  KeyPress read_key() override { return operator_ ? operator_() : KeyPress{0x1B, 0x01}; }
  void set_operator(Operator answer) { operator_ = std::move(answer); }

 private:
  Operator operator_;
};

}  // namespace eprom
