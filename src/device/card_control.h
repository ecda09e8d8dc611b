#pragma once
// Driving the card between passes and bytes: the reset that leaves it idle, the address it
// puts on the part's pins, and the counted wait that times settling and program pulses.

#include <cstdint>

#include "common/program_state.h"

namespace eprom {

inline constexpr uint16_t kSettleCount = 0x10;  // before every read, after every pulse

// Idle card: address 0 (bit 6 of the high byte held for the program pin where pin 27 is one),
// no data, part deselected with outputs and supply off; ADDR_CNT 0 and INIT_A14 set from
// ROM_SIZE.
void INIT_ROM(Program& prog);
// Address 0 on both address ports, with INIT_A14's bit 6.
void CLR_ADDR(Program& prog);
// ADDR_CNT + 1, wrapping from 0xFFFF to 0.
void INC_ADDR_CNT(Program& prog);
// ADDR_CNT on the address ports; bit 6 stays high while INIT_A14 holds the program pin.
void DMP_ADDR(Program& prog);
// Busy-waits DELAY counts on the PC's clock.
void BUSSDELAY(Program& prog);

}  // namespace eprom
