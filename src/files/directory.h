#pragma once
// The directory browser: lists up to 100 files that match a pattern, loads the one under the
// highlight (Enter), deletes it (D), takes a new pattern (P), and leaves with M or Esc.

#include <string_view>

#include "common/program_state.h"

namespace eprom {

inline constexpr std::string_view MSG16 =
    "D - Delete File  Enter - Load File   P - Change Path\r\nM - Return to menu$";

// Opens the browser with the pattern "*.*".
void DISPLAY(Program& prog);
// Draws the listing for the pattern in FILENM, with legend and highlight, and runs the keys.
void RE_DRW_DIR(Program& prog);
// Writes the names the search gives down the five columns, at most 100.
void PRINT_NXT_FILE(Program& prog);
// The legend on rows 23 and 24.
void ENDER(Program& prog);
// The found name of DTA at the cursor.
void PRINT(Program& prog);
}  // namespace eprom
