#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace eprom {

// Owns whatever a card binding attached to the bus; its end detaches it (and, for the
// simulated card, writes the socket back).
class CardBinding {
 public:
  virtual ~CardBinding() = default;
  // In a child process the program starts, between fork and exec: gives up whatever of the
  // card the child must not inherit (a real card's port grant, its /dev/port). Makes system
  // calls only.
  virtual void release_in_child() {}
  // The card's files that could not be written so far, one line each naming the file; empty
  // when everything is written. What this gives is no longer told when the binding ends.
  virtual std::vector<std::string> take_write_back_failures() { return {}; }
  // From now on a write-back that fails throws WriteBackFailed out of the port access that
  // made the card idle, so that the run ends there (the menu, which has no verdict to spoil).
  virtual void end_run_on_failed_write_back() {}
  // A job of many runs (a program command with gaps in its image makes one run of pulses per
  // stretch of data): the simulated socket is still written back at every idle of the card,
  // so that a kill loses nothing, but synced to the disk only by sync_now() and when the part
  // is let go.
  virtual void defer_sync() {}
  // Writes back and syncs what the card's files hold now; a failure is one for
  // take_write_back_failures().
  virtual void sync_now() {}
  // The operator has put the next part of a series in the socket. A real card has nothing to
  // do; the simulated one writes back the part it held and takes a fresh erased part, or the
  // part in `socket` (a file of its own for each part). Gives a one-line reason, naming the
  // file, when that file cannot serve; empty when the part is in.
  virtual std::string next_part(const std::optional<std::string>& /*socket*/) { return {}; }
  // The run is refused before the card was touched: a file the binding made for it at its
  // start (the simulated socket) is taken away again, and nothing is written back.
  virtual void refused() {}
};

// A file the card keeps (the simulated socket, the fixture's memory) could not be written:
// what the part now holds is lost when the run ends. The message names the file.
struct WriteBackFailed : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace eprom
