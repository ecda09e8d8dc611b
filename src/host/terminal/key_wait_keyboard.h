#pragma once
// A keyboard that tells the printer of every key wait before it passes the wait on, so that a
// printer binding can end its job when the program stops to ask the operator something.

#include "platform/keyboard.h"
#include "platform/printer.h"

namespace eprom {

class KeyWaitKeyboard final : public Keyboard {
 public:
  KeyWaitKeyboard(Keyboard& inner, Printer& printer) : inner_(inner), printer_(printer) {}
  KeyPress read_key() override {
    printer_.key_wait();
    return inner_.read_key();
  }

 private:
  Keyboard& inner_;
  Printer& printer_;
};

}  // namespace eprom
