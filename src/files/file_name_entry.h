#pragma once
// The file-name screen, where a name or a search pattern is typed.

#include <string_view>

#include "common/program_state.h"

namespace eprom {

inline constexpr std::string_view MSG2 = "Enter File name  Drive:\\path\\filename$";

// The file-name screen; reads one line into FILENM and leaves the screen shown.
void F_FILE(Program& prog);

}  // namespace eprom
