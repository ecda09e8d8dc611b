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
#include "host/launch/command_table.h"
#include "host/options/command_help.h"
#include "host/options/options.h"
#include "host/wiring/card_choice.h"

namespace {

using namespace eprom;

// The arguments that give `o` back, for the options this target knows.
std::vector<std::string> as_arguments(const Options& o) {
  // Only fields that are set, or differ from their default, turn into arguments, so whatever is
  // left out has to come back as the same default when the list is parsed again. A new option
  // needs a line here and one in same(): missing here, the round trip fails as soon as an input
  // uses it; missing there, a lost value goes unnoticed.
  std::vector<std::string> args;
  // Gives two separate arguments, the name and then the value; an option that is not set adds
  // neither.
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
  // The report, convert and types take no card option, not even the default.
  if (o.command == nullptr || o.command->run_options) {
    // The card is written even when it is the default. The devport path travels inside the same
    // argument, since it has no option of its own.
    switch (o.card) {
      case CardKind::kSim: args.emplace_back("--card=sim"); break;
      case CardKind::kPorts: args.emplace_back("--card=ports"); break;
      case CardKind::kDevPort: args.push_back("--card=devport=" + o.devport_path); break;
    }
  }
  // Tests chip_given rather than the text, because check_values() has already required o.chip to
  // be non-empty whether or not it was given.
  if (o.chip_given) args.push_back("--chip=" + o.chip);
  add("--socket", o.socket);
  add("--fixture", o.fixture);
  add("--printer", o.printer);
  if (o.help) args.emplace_back("--help");
  if (o.help_io) args.emplace_back("--io");
  if (o.version) args.emplace_back("--version");
  const JobOptions& job = o.job;
  // Without a command none of the job fields are written, yet same() still compares them, so they
  // must hold their defaults here.
  if (job.command.empty()) return args;
  // The options a command was given, where they differ from what it has without them.
  if (job.type) args.push_back("--type=" + *job.type);
  // Numbers are written in decimal, however the input spelled them: the round trip compares
  // values, not spellings.
  if (job.start) args.push_back("--start=" + std::to_string(*job.start));
  if (job.length) args.push_back("--length=" + std::to_string(*job.length));
  if (job.end) args.push_back("--end=" + std::to_string(*job.end));
  if (job.standard_algorithm) args.emplace_back("--algorithm=standard");
  // By content is what a command has without --format, so that case writes nothing.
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
  // Verifying is on unless refused, so this flag is written when the field is false.
  if (!job.verify) args.emplace_back("--no-verify");
  if (job.quiet) args.emplace_back("--quiet");
  if (job.json) args.emplace_back("--json");
  switch (job.progress) {
    case ProgressKind::kBar: break;
    case ProgressKind::kJson: args.emplace_back("--progress=json"); break;
    case ProgressKind::kNone: args.emplace_back("--progress=none"); break;
  }
  if (job.chart) args.push_back("--chart=" + *job.chart);
  if (job.count) args.push_back("--count=" + std::to_string(*job.count));
  if (job.repeat) args.emplace_back("--repeat");
  // The four fields are joined by colons: address 16, length 4, first 100 and coding 1 give
  // "--serial=16:4:100:be". The coding's numeric value indexes kCodings, so the table must keep
  // the order of the enumerators.
  if (job.serial) {
    static constexpr const char* kCodings[] = {"le", "be", "bcd", "ascii"};
    args.push_back("--serial=" + std::to_string(job.serial->address) + ":" +
                   std::to_string(job.serial->length) + ":" + std::to_string(job.serial->first) +
                   ":" + kCodings[static_cast<int>(job.serial->coding)]);
  }
  if (job.serial_file) args.push_back("--serial-file=" + *job.serial_file);
  if (job.split) args.push_back("--split=" + *job.split);
  if (job.swap) args.emplace_back("--swap");
  if (job.copies) args.emplace_back("--copies");
  if (job.reads != 1) args.push_back("--reads=" + std::to_string(job.reads));
  if (job.vote) args.emplace_back("--vote");
  if (job.into) args.push_back("--into=" + *job.into);
  // The command comes before "--" and its operands after it, so that an operand beginning with a
  // dash is not taken for an option.
  args.push_back(job.command);
  args.emplace_back("--");
  args.insert(args.end(), job.operands.begin(), job.operands.end());
  return args;
}

// Two absent fields are equal and one absent field differs from a present one; the members are
// compared only once both are known to be there.
bool same_serial(const std::optional<SerialField>& a, const std::optional<SerialField>& b) {
  if (!a || !b) return a.has_value() == b.has_value();
  return a->address == b->address && a->length == b->length && a->first == b->first &&
         a->coding == b->coding;
}

// The devport path counts only when that card is chosen, because as_arguments() writes it only
// then. chip_given is not compared, just the chip it led to.
bool same(const Options& a, const Options& b) {
  return a.keys == b.keys && a.screen == b.screen && a.trace == b.trace && a.log == b.log &&
         a.map == b.map && a.realtime == b.realtime && a.card == b.card &&
         (a.card != CardKind::kDevPort || a.devport_path == b.devport_path) && a.chip == b.chip &&
         a.socket == b.socket && a.fixture == b.fixture && a.printer == b.printer &&
         a.help == b.help && a.help_io == b.help_io && a.version == b.version &&
         a.job.command == b.job.command && a.job.operands == b.job.operands &&
         a.job.type == b.job.type && a.job.start == b.job.start && a.job.length == b.job.length &&
         a.job.end == b.job.end && a.job.standard_algorithm == b.job.standard_algorithm &&
         a.job.format == b.job.format && a.job.offset == b.job.offset &&
         a.job.truncate == b.job.truncate && a.job.all == b.job.all &&
         a.job.verify == b.job.verify && a.job.quiet == b.job.quiet && a.job.json == b.job.json &&
         a.job.progress == b.job.progress && a.job.chart == b.job.chart &&
         a.job.count == b.job.count && a.job.repeat == b.job.repeat &&
         same_serial(a.job.serial, b.job.serial) && a.job.serial_file == b.job.serial_file &&
         a.job.split == b.job.split && a.job.swap == b.job.swap && a.job.copies == b.job.copies &&
         a.job.reads == b.job.reads && a.job.vote == b.job.vote && a.job.into == b.job.into;
}

// Rules that hold for whatever the parser accepted, checked before the options are written out
// again.
void check_values(const Options& o) {
  // Goes through pointers to the optionals: an absent option passes, one that is present but empty
  // fails.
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
  // At most 64 arguments are taken; any input beyond them is ignored.
  std::vector<std::string> args;
  while (!in.empty() && args.size() < 64) args.push_back(in.text_until('\0'));

  Options options;
  std::string error;
  // A refused command line is a normal outcome and ends the run here, provided its message is one
  // line.
  if (!parse_options(args, command_table(), options, error)) {
    if (!fuzz::one_line(error)) fuzz::fail("a bad option's message is not one line", error);
    return 0;
  }
  check_values(options);

  // A fresh Options, so that a value the second parse misses shows up as a difference instead of
  // lingering from the first.
  Options again;
  std::string again_error;
  if (!parse_options(as_arguments(options), command_table(), again, again_error))
    fuzz::fail("options written out do not parse again", again_error);
  if (!same(options, again)) fuzz::fail("options written out parse to other options");

  // Help and version end here, before the start's checks. --io alone does not, and goes on to
  // them.
  if (options.help || options.version) {
    // Asks for the help of every command in the table, not just one the arguments named.
    for (const CommandSpec& c : command_table())
      if (command_help(c).empty()) fuzz::fail("a command without help");
    if (usage_text(command_table()).empty() || version_text().empty())
      fuzz::fail("no help or version text");
    return 0;
  }
  // A StartError is an accepted answer if its message is one line; an exception of another type is
  // not caught and stops the fuzzer.
  try {
    check_start(options);
    if (options.card == CardKind::kSim && options.chip.empty()) fuzz::fail("no part to start");
  } catch (const StartError& e) {
    if (!fuzz::one_line(e.what())) fuzz::fail("a start's message is not one line", e.what());
  }
  return 0;
}
