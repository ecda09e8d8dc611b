#pragma once
// A printer command is its own process group (a shell and what it starts), so that a program
// stopped by a signal can end the whole of it rather than leave it running on without a
// parent: SIGTERM to the group first, SIGKILL to what is left after a grace.

#include <sys/types.h>

#include <chrono>
#include <string>

namespace eprom {

inline constexpr std::chrono::milliseconds kCommandStopGrace{2000};

// Ends the command whose shell is `pid` (the leader of its process group) and reaps the shell.
// Gives how it went, for a message: "was ended by SIGTERM", "was killed ...".
std::string end_command(pid_t pid, std::chrono::milliseconds grace = kCommandStopGrace);

}  // namespace eprom
