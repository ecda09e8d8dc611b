#pragma once
// Where --printer sends the listing: a file or device, or the input of a command ("|COMMAND").

#include <functional>
#include <memory>
#include <string>

#include "host/options/options.h"
#include "host/printer/printer_targets.h"

namespace eprom {

struct PrinterTarget {
  bool command = false;
  std::string where;  // an absolute path, or the command for /bin/sh -c
};
// Throws StartError for a target that names no command.
PrinterTarget printer_target(const Options& options);

// `child_setup` runs in a printer command's process before the command (see CommandPrinter).
std::unique_ptr<JobPrinter> make_printer(const Options& options,
                                         std::function<void()> child_setup = {});

}  // namespace eprom
