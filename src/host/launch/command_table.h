#pragma once
// The table of commands: each command's name, operands, options, files, help and runner
// (see host/options/command_spec.h). Adding a command is adding its entry.

#include <span>

#include "host/options/command_spec.h"

namespace eprom {

std::span<const CommandSpec> command_table();

}  // namespace eprom
