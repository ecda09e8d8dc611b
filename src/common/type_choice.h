#pragma once
// What choosing a type does to the program's state, whoever chooses it: the type screen's digit
// or a command's -t.

#include <cstdint>

#include "common/eprom_types.h"
#include "common/program_state.h"

namespace eprom {

// Takes the type digit into ROM_TYPE and gives BUFSIZE the full size of ROM_SIZE.
void F_ROM(Program& prog, uint8_t digit);

// The type as the type screen's choice of its digit leaves it: ROM_SIZE, then F_ROM.
void choose_type(Program& prog, const EpromType& type);

}  // namespace eprom
