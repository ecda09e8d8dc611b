// The launcher: binds the platform as the options say and runs the program.

#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "host/ground/card_binding.h"
#include "host/ground/printable.h"
#include "host/ground/standard_streams.h"
#include "host/ground/start_error.h"
#include "host/ground/stop_signals.h"
#include "host/launch/launcher.h"
#include "host/options/command_help.h"
#include "host/options/options.h"
#include "host/report/report_command.h"
#include "host/shell/command_runner.h"
#include "host/shell/convert_command.h"

namespace {

int run(int argc, char** argv) {
  using namespace eprom;
  // argv[0], the program's name, is left out; this needs argc to be at least 1, or the range would
  // run backwards.
  const std::vector<std::string> args(argv + 1, argv + argc);
  Options options;
  std::string error;
  if (!parse_options(args, options, error)) {
    tell_error(error);
    return 2;
  }
  // Help goes before version when both are given, and either goes before a run.
  if (options.help) {
    const std::optional<std::string> one = command_help(options.job.command);
    std::fputs(one ? one->c_str() : usage_text().c_str(), stdout);
    return 0;
  }
  if (options.version) {
    std::fputs(version_text().c_str(), stdout);
    return 0;
  }
  try {
    if (options.job.command.empty()) return run_program(options);
    if (options.job.command == "report") return run_report(options);
    if (options.job.command == "convert") return run_convert(options);
    return run_command(options);
  } catch (const StartError& e) {
    // A stop signal caught by then outweighs the start error: signal 2 gives status 130 and no
    // message.
    if (const int sig = StopSignals::caught(); sig != 0) return 128 + sig;
    tell_error(e.what());
    return 2;
  } catch (const WriteBackFailed& e) {
    tell_error(e.what());
    return 2;
  } catch (const Interrupted& i) {
    return 128 + i.signal;
  } catch (const std::exception& e) {
    // Handlers are tried in order, so this general one has to stay last.
    tell_error(e.what());
    return 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Comes before the options are read, so that run() prints nothing ahead of it; a false ends the
  // program with status 2.
  if (!eprom::guard_standard_descriptors()) return 2;
  return eprom::finish_standard_output(run(argc, argv));
}
