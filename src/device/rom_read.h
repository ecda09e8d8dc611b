#pragma once
// The listing's read of one byte from the part, with the card already set to read.

#include <cstdint>

#include "common/program_state.h"

namespace eprom {

// Settles, then reads the byte at the card's address into NAMETEXT[index++]; ROM_DATA and the
// result are that byte with its halves exchanged, so CONV_2 then CONV_1 give its high then low
// digit.
uint16_t READ_ROM(Program& prog, int& index);

}  // namespace eprom
