#pragma once
// The highlight bar of the three selection screens and COLOR, which paints attributes straight
// into the text memory.

#include <cstdint>

#include "common/program_state.h"

namespace eprom {

inline constexpr uint8_t kBarAttribute = 0x4F;    // white on red
inline constexpr uint8_t kPlainAttribute = 0x02;  // green on black

// Sets the attribute of every cell of the rectangle; corners 1-based and inclusive.
void COLOR(Pc& pc, int top, int left, int bottom, int right, uint8_t attribute);
// Paints the bar at CURSOR, CURSOR_SIZE + 1 cells wide.
void SET_CURSOR(Program& prog, uint8_t attribute);
// Moves the bar for a key without a character code, by CUR_FLAG's rules.
void GET_SCAN(Program& prog, uint8_t scan);

void CUR_DOWN(Program& prog);
void CUR_UP(Program& prog);
void CUR_RIGHT(Program& prog);
void CUR_LEFT(Program& prog);
void CUR_HOME(Program& prog);

}  // namespace eprom
