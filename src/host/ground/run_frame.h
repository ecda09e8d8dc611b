#pragma once
// The frame the program runs in, the menu and every command alike, so that no command has a
// start or an end of its own to forget:
// - descriptors 0, 1 and 2 made safe before any file is opened (guard_standard_descriptors);
// - SIGPIPE and SIGXFSZ ignored for good, so that a write to a pipe whose reader has gone, or
//   past the file-size limit (ulimit -f), fails with EPIPE or EFBIG where it is made, and is
//   told there, naming the file or standard output, instead of killing the program half-way
//   through a save;
// - the stop signals caught for the whole run, the clean-up after one run whole (StopSignals);
// - what leaves the body as an exception told, and the exit status it stands for;
// - standard output flushed and checked last (finish_standard_output).

#include <functional>

namespace eprom {

// Runs `body` (the menu, or one command with its parsing and dispatch) in the frame; gives the
// status to exit with.
int run_in_frame(const std::function<int()>& body);

}  // namespace eprom
