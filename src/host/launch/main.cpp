// The launcher: binds the platform as the options say and runs the program.

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "common/exit_status.h"
#include "host/ground/printable.h"
#include "host/ground/run_frame.h"
#include "host/launch/launcher.h"
#include "host/options/command_help.h"
#include "host/options/options.h"
#include "host/report/report_command.h"
#include "host/shell/command_runner.h"
#include "host/shell/convert_command.h"

namespace {

int run(int argc, char** argv) {
  using namespace eprom;
  const std::vector<std::string> args(argv + 1, argv + argc);
  Options options;
  std::string error;
  if (!parse_options(args, options, error)) {
    tell_error(error);
    return kStatusNotDone;
  }
  if (options.help) {
    const std::optional<std::string> one = command_help(options.job.command);
    std::fputs(one ? one->c_str() : usage_text().c_str(), stdout);
    return kStatusGood;
  }
  if (options.version) {
    std::fputs(version_text().c_str(), stdout);
    return kStatusGood;
  }
  if (options.job.command.empty()) return run_program(options);
  if (options.job.command == "report") return run_report(options);
  if (options.job.command == "convert") return run_convert(options);
  return run_command(options);
}

}  // namespace

int main(int argc, char** argv) {
  return eprom::run_in_frame([argc, argv] { return run(argc, argv); });
}
