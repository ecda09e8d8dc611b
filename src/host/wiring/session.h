#pragma once
// The PC and the program put together on the bindings, in one place for the menu and the
// shell's commands: the keyboard stack (the front end's keys, the printer's and the clock's key
// wait over them), the bell the speaker rings, the observers of the clock's waits and the job
// record.
//
// The clock's observers are added here in the order each front end has them: a command sees a
// stop signal before the wait is traced; the menu on a key script traces the wait first; the
// menu in a terminal has the terminal see the signals, and its screen brought up to date at
// the short settling waits that every pass has for every byte, as a refresh inside a program
// pulse would make that pulse longer.

#include <cstdint>
#include <memory>
#include <optional>

#include "common/program_state.h"
#include "host/terminal/key_wait_keyboard.h"
#include "host/terminal/terminal.h"
#include "host/wiring/bindings.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/pc.h"

namespace eprom {

// Without a terminal a stop signal is seen at every key of a script (and at every counted
// wait, through the clock).
class StopCheckedKeyboard final : public Keyboard {
 public:
  explicit StopCheckedKeyboard(Keyboard& inner) : inner_(inner) {}
  KeyPress read_key() override;

 private:
  Keyboard& inner_;
};

class Session {
 public:
  // Where the keys come from when no terminal is there: a key script, or the answers a
  // command gives the program's prompts.
  enum class Keys { kScript, kCommand };

  // The menu in a terminal: its keys and its bell; its screen shows the PC's.
  Session(Bindings& bindings, Terminal& terminal);
  // Without a terminal: a silent bell, and a stop signal seen at every wait.
  Session(Bindings& bindings, Keyboard& keys, Keys kind);
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  Pc& pc() { return pc_; }
  Program& program() { return *prog_; }

  // Starts the job record of the program's operations (after open_outputs()); with
  // `operations_told` the program tells the bindings of each operation itself, as the menu
  // does, where a command tells them of its steps.
  void start_record(bool operations_told);
  // One more observer of the clock's waits, after the session's own (a command's progress).
  void add_wait_observer(WaitWatcher& observer);

 private:
  // `bell` null: the silent one.
  Session(Bindings& bindings, Keyboard& keys, bool stop_checked_keys, Bell* bell);
  void add_trace_observer();

  Bindings& bindings_;
  SilentBell silent_;
  std::optional<StopCheckedKeyboard> checked_;
  KeyWaitKeyboard keyboard_;
  Pc pc_;
  std::unique_ptr<Program> prog_;  // the 64 KB buffer is kept off the stack
};

}  // namespace eprom
