#pragma once
// What a repeat read tells of the cells that read differently from one read to the next: a
// line for each of the first of them, with the values seen and the bits that moved, and a count
// of the rest (a verdict of lines, as commands/verdict.h prints them).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "commands/repeat_reads.h"

namespace eprom {

// Cells named one by one; the rest are counted.
inline constexpr std::size_t kUnstableCellsNamed = 8;

// `head` begins the first line ("read 2764: ").
std::string unstable_verdict(const std::string& head, const std::vector<UnstableCell>& unstable,
                             uint32_t reads);

}  // namespace eprom
