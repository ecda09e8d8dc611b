#pragma once
// Reads a --screen file back, and compares it with a tmux pane.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "e2e/tmux_session.h"

namespace eprom::testing {

struct ScreenFile {
  std::vector<std::string> rows;                    // 25 rows of 80 characters
  std::vector<std::array<uint8_t, 80>> attributes;  // 25 rows
  bool ok = false;
};

ScreenFile parse_screen_file(const std::string& text);

// Empty when the pane shows what the screen file holds; else the first differing cells.
// Characters compare as the screen file writes them (control and high bytes as "."); blanks
// compare by background, as a terminal may draw a blank in any foreground.
std::string pane_vs_screen_file(const PaneCells& pane, const ScreenFile& screen);

// The tmux send-keys arguments that type a key script ("<Down>p12<Enter>").
std::vector<std::string> tmux_keys(const std::string& script);

}  // namespace eprom::testing
