#pragma once
// Tools on the first 2 KB of the buffer: the checksum and the EXE-to-BIOS move. Both work on
// offsets 0x0000 to 0x07FF whatever the EPROM type and BUFSIZE.

#include "menus/parms.h"

namespace eprom {

inline constexpr std::size_t kChecksumBlock = 0x800;
inline constexpr std::size_t kChecksumByte = 0x07FF;
inline constexpr std::size_t kExeImageStart = 0x0270;

// Shows the checksum of the block and, on y, stores at 0x07FF the byte that makes the block
// sum to 0.
void CHECK_SUM(Program& prog);
// Moves the 0x800 bytes at 0x0270 to the start of the buffer.
void BIOS(Program& prog);

}  // namespace eprom
