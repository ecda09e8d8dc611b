#pragma once
// A keyboard that tells the printer and the clock of every key wait before it passes the wait
// on, so that a printer binding can end its job when the program stops to ask the operator
// something, and a real clock holds real-time scheduling only while a pass runs.

#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/printer.h"

namespace eprom {

class KeyWaitKeyboard final : public Keyboard {
 public:
  KeyWaitKeyboard(Keyboard& inner, Printer& printer, Clock& clock)
      : inner_(inner), printer_(printer), clock_(clock) {}
  KeyPress read_key() override {
    printer_.key_wait();
    clock_.rest();
    const KeyPress key = inner_.read_key();
    // The memory is locked now rather than at the first wait, where it would lengthen a pulse.
    clock_.ready();
    return key;
  }

 private:
  Keyboard& inner_;
  Printer& printer_;
  Clock& clock_;
};

}  // namespace eprom
