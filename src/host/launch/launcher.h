#pragma once

#include "host/launch/options.h"

namespace eprom {

// What a start checks before it touches the card, a file or the terminal: the simulated part
// and its settings, and the printer target. Throws StartError with the start's message.
void check_start(const Options& options);

// Builds the PC the options ask for, runs the program on it and gives the exit status.
int run_program(const Options& options);

}  // namespace eprom
