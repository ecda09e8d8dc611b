#pragma once
// The id of one run of the program, which every line of its job log and the name of every map
// it draws carry: "20261225T024242Z-12345-9f3a1c07", the UTC second the run started, its
// process id and 32 random bits from the kernel. Two runs share one only if they start in the
// same second with the same process id and draw the same random bits: not in practice, on one
// machine or across many. It sorts by time and holds only letters, digits and '-', so that it
// can go into a file name as it is.

#include <chrono>
#include <cstdint>
#include <string>

namespace eprom {

// A new id for this process's run.
std::string make_run_id();

// The id of a run started at `when` by process `pid`, with `random` as its random bits.
std::string run_id(std::chrono::system_clock::time_point when, long pid, uint32_t random);

}  // namespace eprom
