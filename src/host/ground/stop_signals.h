#pragma once
// The signals that end the program: SIGINT (Ctrl-C), SIGQUIT (Ctrl-\), SIGTERM and SIGHUP. Each
// is caught and noted, and the program unwinds from its next wait (the simulated socket written
// back, a real card put idle, the terminal restored) before it ends with 128 plus the signal's
// number. SIGXFSZ is ignored, so that a write past the file-size limit fails with EFBIG and is
// reported like a full disk instead of killing the program half-way through a save.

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
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // Throws Interrupted when a signal has arrived. Every wait of the program comes here.
  static void check();
  // The signal that has arrived, or 0. A start that fails is checked here, as a signal breaks
  // off a wait of the start (opening or reading a FIFO) with an error of its own.
  static int caught();

  // A second signal means the program did not unwind in time: the handler then puts the
  // terminal back itself, with these settings and this byte sequence, and ends the process.
  static void set_terminal_restore(const termios* settings, const char* bytes, std::size_t size);
  static void clear_terminal_restore();

  // Sets every signal a child must not inherit back to its default action: the caught ones
  // (a handler of this program has no business in a command) and the ignored ones (an ignored
  // signal stays ignored across exec). For a child between fork and exec.
  static void defaults_for_child();
};

}  // namespace eprom
