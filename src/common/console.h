#pragma once
// The program's own console routines on the BIOS services: cursor placement, clearing the
// screen, hiding the cursor and the beep.

#include <cstdint>

#include "platform/pc.h"

namespace eprom {

// Screen position word: row in the high byte, column in the low byte.
constexpr uint16_t position(uint8_t row, uint8_t col) {
  return static_cast<uint16_t>((row << 8) | col);
}
constexpr uint8_t row_of(uint16_t pos) { return static_cast<uint8_t>(pos >> 8); }
constexpr uint8_t col_of(uint16_t pos) { return static_cast<uint8_t>(pos & 0xFF); }

inline constexpr uint16_t kSpeakerTimerData = 0x42;
inline constexpr uint16_t kSpeakerTimerControl = 0x43;
inline constexpr uint16_t kSpeakerGate = 0x61;

// Set cursor, page 0.
void LOCATE(Pc& pc, uint16_t pos);
// The whole screen blank, light grey on black; the cursor stays.
void CLR_SCRN(Pc& pc);
// Blanks the two cells at row 23, columns 78-79, and puts the cursor off the screen (row 78).
void NO_CUR(Pc& pc);
// About 2330 Hz on the speaker through timer channel 2, for 0xFFFF counts.
void BEEP(Pc& pc);

}  // namespace eprom
