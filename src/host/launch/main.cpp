// The launcher: binds the platform as the options say and runs the program.

#include <cstdio>
#include <string>
#include <vector>

#include "common/exit_status.h"
#include "host/ground/printable.h"
#include "host/ground/run_frame.h"
#include "host/ground/standard_streams.h"
#include "host/launch/command_table.h"
#include "host/launch/launcher.h"
#include "host/options/command_help.h"
#include "host/options/options.h"
#include "host/wiring/distinct_files.h"

namespace {

int run(int argc, char** argv) {
  using namespace eprom;
  const std::vector<std::string> args(argv + 1, argv + argc);
  Options options;
  std::string error;
  if (!parse_options(args, command_table(), options, error)) {
    tell_error(error);
    return kStatusNotDone;
  }
  if (options.help) {
    const std::string page = options.help_io   ? io_text(command_table())
                             : options.command ? command_help(*options.command)
                                               : usage_text(command_table());
    if (std::fputs(page.c_str(), stdout) == EOF) standard_output_failed();
    return kStatusGood;
  }
  if (options.version) {
    if (std::fputs(version_text().c_str(), stdout) == EOF) standard_output_failed();
    return kStatusGood;
  }
  // Every file the run names is checked before anything is opened or the card is touched.
  refuse_shared_files(options);
  return options.command != nullptr ? options.command->run(options) : run_program(options);
}

}  // namespace

int main(int argc, char** argv) {
  return eprom::run_in_frame([argc, argv] { return run(argc, argv); });
}
