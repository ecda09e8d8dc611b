#pragma once
// What the browser's keys do with the file under the highlight and with the pattern.

#include "common/program_state.h"

namespace eprom {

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
