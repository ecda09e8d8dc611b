#pragma once
// The signals that end the program: SIGINT (Ctrl-C), SIGQUIT (Ctrl-\), SIGTERM and SIGHUP. Each
// is caught and noted, and the program unwinds from its next wait (the simulated socket written
// back, a real card put idle, the log's last line, the end of the trace, the terminal
// restored) before it ends with 128 plus the signal's number.
//
// That clean-up runs whole: a signal that follows within kHeldSeconds of the first is held
// until the program ends (timeout signals the program and then its process group; a user
// presses Ctrl-C twice), and the clean-up's writes to a pipe or a terminal go on through it.
// Only a clean-up that hangs (a disk that no longer answers) is cut short, by a signal that
// comes later or after kCleanUpSeconds, and the program then says so on standard error.

#include <termios.h>

#include <cstddef>

namespace eprom {

// Thrown out of a wait when one of the signals above has arrived.
struct Interrupted {
  int signal;
};

// The signals are caught for the life of the object; afterwards they have their default
// actions again. A signal handler can reach nothing but static storage, so what the handler
// notes is kept there: there is one such object at a time.
class StopSignals {
 public:
  static constexpr unsigned kCleanUpSeconds = 10;
  static constexpr double kHeldSeconds = 1.0;

  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // Throws Interrupted when a signal has arrived. Every wait of the program comes here.
  static void check();
  // The signal that has arrived, or 0. A start that fails is checked here, as a signal breaks
  // off a wait of the start (opening or reading a FIFO) with an error of its own.
  static int caught();

  // A clean-up cut short ends the process from the handler, which then puts the terminal back
  // itself, with these settings and this byte sequence.
  static void set_terminal_restore(const termios* settings, const char* bytes, std::size_t size);
  static void clear_terminal_restore();

  // Sets every signal a child must not inherit back to its default action: the caught ones
  // (a handler of this program has no business in a command) and the ignored ones (an ignored
  // signal stays ignored across exec). For a child between fork and exec.
  static void defaults_for_child();
};

}  // namespace eprom
