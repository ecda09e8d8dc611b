#pragma once
// The terminal front end: draws the 80x25 text screen with ncurses in the colours of each
// cell's attribute and turns the terminal's keys into the PC's character and scan codes.

#include <array>
#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "host/ground/stop_signals.h"
#include "host/terminal/screen_output.h"
#include "host/terminal/terminal_keys.h"
#include "host/terminal/terminal_style.h"
#include "platform/keyboard.h"
#include "platform/pc.h"
#include "platform/video.h"

namespace eprom {

// Needs a StopSignals object alive for as long as it is, so that Ctrl-C and the other stop
// signals unwind the program instead of leaving the terminal raw.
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
  // Called during long work (every counted wait): redraws at most every 30 ms and keeps keys
  // typed meanwhile for later, as the PC's keyboard buffer does.
  void busy();

 private:
  static constexpr std::size_t kTypeAhead = 15;

  void refresh_screen();
  void clear_by_curses();
  void draw_too_small();
  void take_key(int value);  // a getch() value
  void settle_keys();
  void queue_decoded();
  bool read_burst();  // false: curses had nothing
  void collect_type_ahead();

  std::optional<termios> shell_termios_;  // the terminal as it was found
  const VideoMemory* video_ = nullptr;
  ColourDepth depth_ = ColourDepth::kNone;
  std::optional<ScreenOutput> output_;
  bool too_small_ = false;
  int shown_cursor_ = -1;  // curs_set state last asked for
  TerminalKeyDecoder decoder_;
  std::vector<KeyPress> decoded_;  // what the decoder gave for the value at hand
  std::deque<KeyPress> typed_;
  std::chrono::steady_clock::time_point last_refresh_{};
  unsigned busy_calls_ = 0;
};

}  // namespace eprom
