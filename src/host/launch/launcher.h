#pragma once

#include "host/options/options.h"

namespace eprom {

// Builds the PC the options ask for, runs the program on it and gives the exit status.
int run_program(const Options& options);

}  // namespace eprom
