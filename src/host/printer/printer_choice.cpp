#include <filesystem>
#include <system_error>

#include "host/launch/bindings.h"
#include "host/printer/printer_targets.h"

namespace eprom {

namespace {

// A relative file is taken from the directory the program was started in.
std::string absolute_path(const std::string& path) {
  std::error_code ec;
  const auto absolute = std::filesystem::absolute(path, ec);
  return ec ? path : absolute.string();
}

}  // namespace

std::unique_ptr<JobPrinter> make_printer(const Options& options,
                                         std::function<void()> child_setup) {
  const std::string target = options.printer.value_or(kDefaultPrinterFile);
  if (!target.empty() && target.front() == '|') {
    const std::string command = target.substr(1);
    if (command.find_first_not_of(" \t") == std::string::npos)
      throw StartError("--printer |COMMAND needs a command after the \"|\"");
    // Without --keys the terminal front end owns the screen: the command must not write on it.
    auto printer = std::make_unique<CommandPrinter>(command, /*quiet=*/!options.keys.has_value());
    printer->set_child_setup(std::move(child_setup));
    return printer;
  }
  return std::make_unique<PathPrinter>(absolute_path(target));
}

}  // namespace eprom
