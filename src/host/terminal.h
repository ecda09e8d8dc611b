#pragma once
// The terminal front end: draws the 80x25 text screen with ncurses in the colours of each
// cell's attribute and turns the terminal's keys into the PC's character and scan codes.

#include <chrono>
#include <string>
#include <vector>

#include "platform/keyboard.h"
#include "platform/pc.h"
#include "platform/video.h"

namespace eprom {

// Thrown out of a key wait or long work when SIGINT, SIGTERM or SIGHUP arrived.
struct Interrupted {
  int signal;
};

class Terminal final : public Keyboard, public Bell {
 public:
  // Gives false and the reason when this process has no terminal to run in.
  static bool available(std::string& why);

  Terminal();
  ~Terminal() override;
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  void show(const VideoMemory& video) { video_ = &video; }

  KeyPress read_key() override;  // draws what changed, then waits
  void ring() override;
  // Called during long work (every counted wait): redraws at most every 30 ms.
  void busy();

 private:
  void refresh_screen();
  void check_signals() const;

  const VideoMemory* video_ = nullptr;
  std::chrono::steady_clock::time_point last_refresh_{};
  unsigned busy_calls_ = 0;
};

}  // namespace eprom
