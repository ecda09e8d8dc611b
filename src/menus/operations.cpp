#include "menus/operations.h"

// The operations of the main menu's dispatch table. Each runs its routines in a fixed order;
// the routines give no result, so each step runs whatever the step before it did (but for
// Copy DISK to EPROM, below).

#include "device/passes.h"
#include "device/programming.h"
#include "files/checksum.h"
#include "files/directory.h"
#include "files/exe_to_bios.h"
#include "files/file_name_entry.h"
#include "files/load_save.h"
#include "hardcopy/listing.h"
#include "menus/algorithm.h"
#include "menus/main_menu.h"
#include "menus/type_select.h"

namespace eprom {

void EPROM_TO_BUF(Program& prog) { EPROM_BUF(prog); }

void EPROM_TO_DISK(Program& prog) {
  EPROM_BUF(prog);
  SAVE(prog);
}

void BURN_BUF_EPROM(Program& prog) { BURN_EPROM(prog); }

void STORE(Program& prog) { SAVE(prog); }

// Unlike the other sequences this one looks at its step's outcome: after a load that failed or
// read nothing, programming would burn the old buffer into a part that then needs UV erasing.
void DISK_TO_EPROM(Program& prog) {
  F_FILE(prog);
  if (!load_buffer(prog)) return;
  BURN_EPROM(prog);
}

void DIRECTORY(Program& prog) { DISPLAY(prog); }

void EXE_TO_BIOS(Program& prog) { BIOS(prog); }

void HARD_COPY(Program& prog) { H_COPY(prog); }

void BLK_TEST(Program& prog) { BLANK_TEST(prog); }

void CHK_SUM(Program& prog) { CHECK_SUM(prog); }

void SELECT_TYPE(Program& prog) { GET_SIZE(prog); }

void VERIFY(Program& prog) { VER_EPROM_BUF(prog); }

void ALGORITHM(Program& prog) { NEW_ALG(prog); }

}  // namespace eprom
