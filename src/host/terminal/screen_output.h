#pragma once
// The text screen as the terminal is sent it: only the cells that changed since the last
// refresh, a colour or attribute only when it changes, and the cursor moved by the shortest
// sequence the terminal has. Curses sets the terminal up and reads the keys; it does not draw
// the screen, as it would send every colour again at each refresh.

#include <array>
#include <cstdint>
#include <string>

#include "platform/video.h"

namespace eprom {

// What the terminal understands, as terminfo gives it (tparm strings; empty where it has none).
struct TerminalCaps {
  std::string position;     // cup: row, column from 0
  std::string right, left;  // cuf, cub: n columns
  std::string line_start;
  std::string foreground, background;  // setaf, setab
  std::string bold, reverse, plain;    // bold, rev, sgr0
  std::string default_colours;         // op
  bool auto_margin = false;            // am: writing the last column moves to the next line
  bool wrap_glitch = false;            // xenl: ...only at the next character

  // The terminal curses was set up for.
  static TerminalCaps from_terminfo();
};

// How one attribute byte looks: terminal colour numbers (-1: the terminal's default), bold and
// reverse video.
struct CellLook {
  int foreground = -1;
  int background = -1;
  bool bold = false;
  bool reverse = false;
  bool operator==(const CellLook&) const = default;
};

class ScreenOutput {
 public:
  // `looks`: each attribute byte's look; `glyphs`: each character byte's bytes in the
  // terminal's encoding.
  ScreenOutput(TerminalCaps caps, const std::array<CellLook, 256>& looks,
               const std::array<std::string, 256>& glyphs);

  // The bytes that bring the terminal from what it was last sent to `video`'s cells and,
  // when it is on the screen, its cursor.
  std::string update(const VideoMemory& video);
  // Someone else drew or cleared the screen: the next update sends every cell.
  void forget();
  // The bytes that give the terminal back its own colours and plain text, for whoever writes
  // to it next (curses); the next update starts from nothing known.
  std::string hand_over();

 private:
  void move_to(int row, int col, const VideoMemory& video, std::string& out);
  void set_look(const CellLook& look, std::string& out);
  bool gap_can_be_rewritten(int row, int from, int to, const VideoMemory& video) const;

  TerminalCaps caps_;
  std::array<CellLook, 256> looks_;
  std::array<std::string, 256> glyphs_;
  std::array<uint8_t, kScreenRows * kRowBytes> sent_{};
  bool sent_valid_ = false;
  bool cursor_known_ = false;
  int row_ = 0;
  int col_ = 0;
  bool look_known_ = false;
  CellLook look_;
};

}  // namespace eprom
