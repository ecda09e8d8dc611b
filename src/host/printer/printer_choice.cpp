#include "host/printer/printer_choice.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "host/ground/start_error.h"

namespace eprom {

namespace {

// A relative file is taken from the directory the program was started in.
std::string absolute_path(const std::string& path) {
  std::error_code ec;
  const auto absolute = std::filesystem::absolute(path, ec);
  return ec ? path : absolute.string();
}

}  // namespace

PrinterTarget printer_target(const PrinterAsked& asked) {
  const std::string& target = asked.target;
  if (!target.empty() && target.front() == '|') {
    std::string command = target.substr(1);
    if (command.find_first_not_of(" \t") == std::string::npos)
      throw StartError("--printer |COMMAND needs a command after the \"|\"");
    return PrinterTarget{true, std::move(command)};
  }
  // "-" is standard output, which the menu's screen takes when it runs on the terminal.
  if (target == "-") {
    if (asked.menu && !asked.on_script)
      throw StartError("--printer - is standard output, which the menu's screen takes");
    return PrinterTarget{false, "/dev/stdout"};
  }
  return PrinterTarget{false, absolute_path(target)};
}

std::unique_ptr<JobPrinter> make_printer(const PrinterAsked& asked,
                                         std::function<void()> child_setup) {
  PrinterTarget target = printer_target(asked);
  if (target.command) {
    // Without --keys the terminal front end owns the screen: the command must not write on it.
    auto printer = std::make_unique<CommandPrinter>(std::move(target.where),
                                                    /*quiet=*/!asked.on_script);
    printer->set_child_setup(std::move(child_setup));
    return printer;
  }
  return std::make_unique<PathPrinter>(std::move(target.where));
}

}  // namespace eprom
