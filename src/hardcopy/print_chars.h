#pragma once
// The listing's characters on their way to printer 0: the filter of the character column, the
// line heading and the runs of blanks.

#include <cstdint>

#include "common/program_state.h"

namespace eprom {

inline constexpr uint8_t kPrinterTookIt = 0x10;  // the only status that lets the listing go on
inline constexpr int kBytesPerLine = 16;

// Sends one character through the BIOS printer service. 0x20..0x7D pass as they are; a CR or
// LF passes only while FLAG is 0; everything else goes out as ".". Sets FLAG to 1. True only
// when the printer answered exactly 0x10.
bool PRINT_ONE(Program& prog, uint8_t ch);
// The four hex digits of ADDR_CNT into NAMETEXT[0..3], most significant first.
void INV_ADDR(Program& prog);
// The line heading: the four address digits, then four blanks. Results are not looked at.
void PRINT_ADDRESS(Program& prog);
// Sends `ch` NUM_CHAR times.
void PRINT_SPACE(Program& prog, uint8_t ch);
// Sends the first `count` bytes of NAMETEXT (a full line: all sixteen) as characters.
void PRINT_ASCII(Program& prog, int count = kBytesPerLine);

}  // namespace eprom
