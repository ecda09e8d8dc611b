#pragma once
// The checksum of the first 2 KB of the buffer, whatever the EPROM type and BUFSIZE, and the
// byte that makes that block sum to 0.

#include <cstddef>

#include "common/program_state.h"

namespace eprom {

inline constexpr std::size_t kChecksumBlock = 0x800;
inline constexpr std::size_t kChecksumByte = 0x07FF;

// Shows the checksum of the block and, on y, stores at 0x07FF the byte that makes the block
// sum to 0.
void CHECK_SUM(Program& prog);
// The sum alone: RAM_DATA the block's sum, ADDR_CNT the byte that makes it 0 (0x100 for a
// block that sums to 0 already), as CHECK_SUM shows it.
void sum_block(Program& prog);

}  // namespace eprom
