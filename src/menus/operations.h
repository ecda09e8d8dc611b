#pragma once
// The operations of the main menu's dispatch table, each a fixed sequence of routines.

#include "common/program_state.h"

namespace eprom {

void EPROM_TO_BUF(Program& prog);
void EPROM_TO_DISK(Program& prog);
void BURN_BUF_EPROM(Program& prog);
void STORE(Program& prog);
void DISK_TO_EPROM(Program& prog);
void DIRECTORY(Program& prog);
void EXE_TO_BIOS(Program& prog);
void HARD_COPY(Program& prog);
void BLK_TEST(Program& prog);
void CHK_SUM(Program& prog);
void SELECT_TYPE(Program& prog);
void VERIFY(Program& prog);
void ALGORITHM(Program& prog);

}  // namespace eprom
