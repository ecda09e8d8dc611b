#pragma once
// Compares what a tmux pane shows with the screen of a scripted run of the same keys.

#include <string>

#include "e2e/tmux_session.h"
#include "platform/video.h"

namespace eprom::testing {

// Empty when they agree; else a line per cell that differs. A blank's foreground cannot be
// seen (the terminal may draw blanks in any foreground), so blanks compare by background.
std::string pane_differences(const PaneCells& pane, const VideoMemory& video);

}  // namespace eprom::testing
