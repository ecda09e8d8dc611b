#pragma once
// Turning an executable image into a BIOS image in the buffer: the 2 KB that follow the
// executable's header at 0x270 move to the start.

#include <cstddef>

#include "common/program_state.h"

namespace eprom {

inline constexpr std::size_t kExeImageStart = 0x0270;
inline constexpr std::size_t kBiosImageBytes = 0x800;

// Moves the 0x800 bytes at 0x0270 to the start of the buffer.
void BIOS(Program& prog);

}  // namespace eprom
