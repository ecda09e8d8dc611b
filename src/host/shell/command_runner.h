#pragma once
// A one-shot command from the shell: checks its type and image before the card is touched,
// binds the card as the menu would, runs the job, prints its verdict and gives the exit status.

#include "common/exit_status.h"
#include "host/options/options.h"

namespace eprom {

int run_command(const Options& options);

}  // namespace eprom
