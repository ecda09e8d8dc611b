#pragma once
// The real program in a real terminal: a private tmux server with one 80x25 pane, keys sent
// with send-keys, the pane read back with its colours.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace eprom::testing {

// A pane cell as the user sees it, with the colours turned back into a PC attribute.
struct PaneCell {
  char32_t ch = U' ';
  uint8_t attribute = 0x07;
};
using PaneCells = std::vector<std::array<PaneCell, 80>>;

// Parses `tmux capture-pane -e -p` output: the SGR colour sequences of a 16-colour terminal.
PaneCells parse_pane(const std::string& captured, int rows);

class TmuxSession {
 public:
  // Runs `command` (a shell command line) in a new pane with TERM set to `term` (an empty
  // `term`: no TERM at all); its exit status is kept for wait_status().
  explicit TmuxSession(const std::string& command, int cols = 80, int rows = 25,
                       const std::string& term = "tmux-256color");
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // Each entry one key: a single character typed as it is, or a tmux key name (Down, Escape).
  void send(const std::vector<std::string>& keys);
  std::string capture_text() const;
  std::string capture_colours() const;
  // Waits until the pane shows `text` somewhere; false after `ms` milliseconds.
  bool wait_for_text(const std::string& text, int ms = 5000) const;
  // The same for the pane with its colours (capture_colours()).
  bool wait_for_colours(const std::string& text, int ms = 5000) const;
  // Waits for the command to end and gives its exit status (-1 if it did not end in time).
  int wait_status(int ms = 5000) const;
  void resize(int cols, int rows);
  std::string tmux(const std::string& args) const;  // runs a tmux command on this server

 private:
  std::string socket_;
  std::string dir_;
};

}  // namespace eprom::testing
