#pragma once
// The directory browser: lists up to 100 files that match a pattern, loads the one under the
// highlight (Enter), deletes it (D), takes a new pattern (P), and leaves with M or Esc.

#include <string_view>

#include "menus/parms.h"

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
// The 13 cells from the highlight into the text of FILENM, blanks as zeros.
void READ_SCREEN(Program& prog);
// P: a new pattern on the file-name screen.
void SET_PATH(Program& prog);
// Keeps the pattern in OLD_PTH while FILENM holds a listed name, and brings it back.
void SAVE_PATH(Program& prog);
void RESTORE_PATH(Program& prog);
// Puts the drive and directory of the pattern in OLD_PTH before the name in FILENM, so that
// the listed file is the one acted on.
void ADD_PATH(Program& prog);
// D: deletes the file under the highlight, then lists again.
void DEL_FILE(Program& prog);
// Enter: loads the file under the highlight.
void LOAD_F_NAME(Program& prog);

}  // namespace eprom
