#pragma once
// A one-shot command from the shell: checks its type and image before the card is touched,
// binds the card as the menu would, runs the job, prints its verdict and gives the exit status.

#include "common/exit_status.h"
#include "host/options/options.h"

namespace eprom {

// The commands of the card (checksum, which needs none, reads its image as program does).
int run_read(const Options& options);
int run_program_command(const Options& options);
int run_verify(const Options& options);
int run_blank(const Options& options);
int run_list(const Options& options);
int run_checksum(const Options& options);

}  // namespace eprom
