// The launcher's command line, menu and one-shot commands alike, from the arguments to the
// point where a run would start: the input is the argument list, split at NUL bytes. A bad option
// gives one line; a good one survives being written out and parsed again, and a start's own checks
// (the simulated part, the printer target) give one line or pass. Nothing is opened, run or
// touched.

#include <cstdint>
#include <string>
#include <vector>

#include "common/fuzz_input.h"
#include "host/ground/start_error.h"
#include "host/options/options.h"
#include "host/wiring/card_choice.h"

namespace {

using namespace eprom;

// The arguments that give `o` back, for the options this target knows.
std::vector<std::string> as_arguments(const Options& o) {
  std::vector<std::string> args;
  const auto add = [&args](const char* name, const std::optional<std::string>& value) {
    if (!value) return;
    args.emplace_back(name);
    args.push_back(*value);
  };
  add("--keys", o.keys);
  add("--screen", o.screen);
  add("--trace", o.trace);
  add("--log", o.log);
  add("--map", o.map);
  if (o.realtime) args.emplace_back("--realtime");
  // The report reads logs alone: it takes no card option, not even the default one.
  if (o.job.command != "report") {
    switch (o.card) {
      case CardKind::kSim: args.emplace_back("--card=sim"); break;
      case CardKind::kPorts: args.emplace_back("--card=ports"); break;
      case CardKind::kDevPort: args.push_back("--card=devport=" + o.devport_path); break;
    }
  }
  if (o.chip_given) args.push_back("--chip=" + o.chip);
  add("--socket", o.socket);
  add("--fixture", o.fixture);
  add("--printer", o.printer);
  if (o.help) args.emplace_back("--help");
  if (o.version) args.emplace_back("--version");
  const JobOptions& job = o.job;
  if (job.command.empty()) return args;
  // The options a command was given, where they differ from what it has without them.
  if (job.type) args.push_back("--type=" + *job.type);
  if (job.start) args.push_back("--start=" + std::to_string(*job.start));
  if (job.length) args.push_back("--length=" + std::to_string(*job.length));
  if (job.end) args.push_back("--end=" + std::to_string(*job.end));
  if (job.standard_algorithm) args.emplace_back("--algorithm=standard");
  switch (job.format) {
    case ImageFormat::kByContent: break;
    case ImageFormat::kRaw: args.emplace_back("--format=raw"); break;
    case ImageFormat::kIntel: args.emplace_back("--format=ihex"); break;
    case ImageFormat::kMotorola: args.emplace_back("--format=srec"); break;
    case ImageFormat::kS19: args.emplace_back("--format=s19"); break;
    case ImageFormat::kS28: args.emplace_back("--format=s28"); break;
    case ImageFormat::kS37: args.emplace_back("--format=s37"); break;
  }
  if (job.offset != 0) args.push_back("--offset=" + std::to_string(job.offset));
  if (job.truncate) args.emplace_back("--truncate");
  if (job.all) args.emplace_back("--all");
  if (!job.verify) args.emplace_back("--no-verify");
  if (job.quiet) args.emplace_back("--quiet");
  if (job.json) args.emplace_back("--json");
  args.push_back(job.command);
  args.emplace_back("--");
  args.insert(args.end(), job.operands.begin(), job.operands.end());
  return args;
}

bool same(const Options& a, const Options& b) {
  return a.keys == b.keys && a.screen == b.screen && a.trace == b.trace && a.log == b.log &&
         a.map == b.map && a.realtime == b.realtime && a.card == b.card &&
         (a.card != CardKind::kDevPort || a.devport_path == b.devport_path) && a.chip == b.chip &&
         a.socket == b.socket && a.fixture == b.fixture && a.printer == b.printer &&
         a.help == b.help && a.version == b.version && a.job.command == b.job.command &&
         a.job.operands == b.job.operands && a.job.type == b.job.type &&
         a.job.start == b.job.start && a.job.length == b.job.length && a.job.end == b.job.end &&
         a.job.standard_algorithm == b.job.standard_algorithm && a.job.format == b.job.format &&
         a.job.offset == b.job.offset && a.job.truncate == b.job.truncate &&
         a.job.all == b.job.all && a.job.verify == b.job.verify && a.job.quiet == b.job.quiet &&
         a.job.json == b.job.json;
}

void check_values(const Options& o) {
  for (const auto* value :
       {&o.keys, &o.screen, &o.trace, &o.log, &o.map, &o.socket, &o.fixture, &o.printer})
    if (*value && (*value)->empty()) fuzz::fail("an option took an empty value");
  if (o.chip.empty()) fuzz::fail("--chip took an empty value");
  if (o.screen && !o.keys) fuzz::fail("--screen accepted without --keys");
  if (o.card == CardKind::kDevPort && o.devport_path.empty()) fuzz::fail("devport without a path");
  if (o.job.length && o.job.end) fuzz::fail("a range with both --length and --end");
  if (o.job.length && *o.job.length == 0) fuzz::fail("an empty --length");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::FuzzInput in(data, size);
  std::vector<std::string> args;
  while (!in.empty() && args.size() < 64) args.push_back(in.text_until('\0'));

  Options options;
  std::string error;
  if (!parse_options(args, options, error)) {
    if (!fuzz::one_line(error)) fuzz::fail("a bad option's message is not one line", error);
    return 0;
  }
  check_values(options);

  // The writer knows the options up to the ranges; the series', layouts', repeat reads',
  // report's and progress options are not written out yet, so their lines are not parsed again.
  const JobOptions& job = options.job;
  const bool written_whole = !job.chart && !job.count && !job.serial && !job.serial_file &&
                             !job.repeat && !job.split && !job.swap && !job.copies &&
                             job.reads == 1 && !job.vote && !job.into &&
                             job.progress == ProgressKind::kBar;
  Options again;
  std::string again_error;
  if (written_whole && !parse_options(as_arguments(options), again, again_error))
    fuzz::fail("options written out do not parse again", again_error);
  if (written_whole && !same(options, again))
    fuzz::fail("options written out parse to other options");

  if (options.help || options.version) {
    if (usage_text().empty() || version_text().empty()) fuzz::fail("no help or version text");
    return 0;
  }
  try {
    check_start(options);
    if (options.card == CardKind::kSim && options.chip.empty()) fuzz::fail("no part to start");
  } catch (const StartError& e) {
    if (!fuzz::one_line(e.what())) fuzz::fail("a start's message is not one line", e.what());
  }
  return 0;
}
