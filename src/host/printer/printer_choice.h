#pragma once
// Where --printer sends the listing: a file or device, or the input of a command ("|COMMAND").

#include <functional>
#include <memory>
#include <string>

#include "host/printer/printer_targets.h"

namespace eprom {

struct PrinterTarget {
  bool command = false;
  std::string where;  // an absolute path, or the command for /bin/sh -c
};
// What the printer takes from the command line.
struct PrinterAsked {
  std::string target = kDefaultPrinterFile;  // --printer: a file or device, "-" or "|COMMAND"
  bool menu = false;                         // the menu rather than a shell command
  bool on_script = false;                    // --keys: the menu without a terminal
};

// Throws StartError for a target that names no command.
PrinterTarget printer_target(const PrinterAsked& asked);

// `child_setup` runs in a printer command's process before the command (see CommandPrinter).
std::unique_ptr<JobPrinter> make_printer(const PrinterAsked& asked,
                                         std::function<void()> child_setup = {});

}  // namespace eprom
