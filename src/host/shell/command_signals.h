#pragma once
// Signals during a command: SIGINT, SIGTERM and SIGHUP are noted, and the command breaks off at
// its next counted wait or key wait (throwing Interrupted), so that the card bindings unwind and
// leave the card idle. A second signal ends the process at once.

namespace eprom {

class CommandSignals {
 public:
  CommandSignals();
  ~CommandSignals();
  CommandSignals(const CommandSignals&) = delete;
  CommandSignals& operator=(const CommandSignals&) = delete;

  // Throws Interrupted when a signal has arrived.
  static void check();
};

}  // namespace eprom
