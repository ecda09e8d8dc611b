#include "host/options/options.h"

#include <getopt.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <iterator>

#include "host/options/nearest_names.h"
#include "host/options/option_table.h"

namespace eprom {

namespace {

// getopt_long's view of the option table.
const std::vector<option>& long_options() {
  static const std::vector<option> kLong = [] {
    std::vector<option> list;
    for (const OptionSpec& o : option_table())
      list.push_back(
          {o.name.data(), o.value.empty() ? no_argument : required_argument, nullptr, o.id});
    list.push_back({nullptr, 0, nullptr, 0});
    return list;
  }();
  return kLong;
}

// ':' first: a missing value is told apart from an unknown option.
constexpr const char* kShortOptions = ":t:qhV";

std::string name_of(int id) { return option_name(static_cast<OptionId>(id)); }

// " (did you mean ...?)" for a value that is not one of the option's choices.
std::string value_hint(OptionId id, const std::string& value) {
  const std::vector<std::string_view> choices = words_of(option_spec(id).choices);
  return did_you_mean(value, choices);
}

bool set_card(const std::string& value, Options& o, std::string& error) {
  if (value == "sim") {
    o.card = CardKind::kSim;
  } else if (value == "ports") {
    o.card = CardKind::kPorts;
  } else if (value == "devport") {
    o.card = CardKind::kDevPort;
  } else if (value.rfind("devport=", 0) == 0 && value.size() > 8) {
    o.card = CardKind::kDevPort;
    o.devport_path = value.substr(8);
  } else {
    error = "--card takes sim, ports or devport[=PATH], not \"" + value + "\"" +
            value_hint(kOptCard, value);
    return false;
  }
  return true;
}

// Decimal, or hex after 0x.
std::optional<uint32_t> parse_number(const std::string& s) {
  const std::optional<uint64_t> n = parse_unsigned(s);
  // The number is read in 64 bits and then bounded, so 0x100000000 is refused and does not wrap to
  // 0.
  if (!n || *n > 0xFFFFFFFF) return std::nullopt;
  return static_cast<uint32_t>(*n);
}

// The message knows two limits, 0xFFFF and 0xFFFFFFFF, and a caller with another one would need
// its own wording. On failure `out` is not touched.
bool set_address(const std::string& name, const std::string& value, uint32_t limit, uint32_t& out,
                 std::string& error) {
  const auto n = parse_number(value);
  if (!n || *n > limit) {
    error = name + " takes an address from 0 to 0x" +
            std::string(limit > 0xFFFF ? "FFFFFFFF" : "FFFF") + " (decimal or 0x hex), not \"" +
            value + "\"";
    return false;
  }
  out = *n;
  return true;
}

bool set_format(const std::string& value, JobOptions& job, std::string& error) {
  if (value == "raw" || value == "bin" || value == "binary")
    job.format = ImageFormat::kRaw;
  else if (value == "ihex" || value == "hex" || value == "intel")
    job.format = ImageFormat::kIntel;
  else if (value == "srec" || value == "motorola")
    job.format = ImageFormat::kMotorola;
  else if (value == "s19")
    job.format = ImageFormat::kS19;
  else if (value == "s28")
    job.format = ImageFormat::kS28;
  else if (value == "s37")
    job.format = ImageFormat::kS37;
  else {
    error =
        "--format takes raw, ihex, srec, s19, s28 or s37 (or bin, binary, hex, intel, "
        "motorola), not \"" +
        value + "\"" + value_hint(kOptFormat, value);
    return false;
  }
  return true;
}

bool set_algorithm(const std::string& value, JobOptions& job, std::string& error) {
  std::string v = value;
  std::transform(v.begin(), v.end(), v.begin(), [](unsigned char c) { return std::tolower(c); });
  if (v == "intelligent" || v == "i") {
    job.standard_algorithm = false;
  } else if (v == "standard" || v == "s") {
    job.standard_algorithm = true;
  } else {
    error = "--algorithm takes intelligent or standard, not \"" + value + "\"" +
            value_hint(kOptAlgorithm, value);
    return false;
  }
  return true;
}

bool set_progress(const std::string& value, JobOptions& job, std::string& error) {
  if (value == "bar") {
    job.progress = ProgressKind::kBar;
  } else if (value == "json") {
    job.progress = ProgressKind::kJson;
  } else if (value == "none") {
    job.progress = ProgressKind::kNone;
  } else {
    error = "--progress takes bar, json or none, not \"" + value + "\"" +
            value_hint(kOptProgress, value);
    return false;
  }
  return true;
}

bool takes(std::span<const OptionUse> list, int id) {
  return std::any_of(list.begin(), list.end(), [id](const OptionUse& u) { return u.id == id; });
}

std::string command_list(std::span<const CommandSpec> commands) {
  std::string names;
  for (const CommandSpec& c : commands) names += (names.empty() ? "" : ", ") + std::string(c.name);
  return names;
}

// Whether the command takes the option: its own, the run's, the card's, or the program's.
bool command_takes(const CommandSpec& command, int id) {
  if (id == kOptHelp || id == kOptVersion) return true;
  if (takes(command.options, id)) return true;
  if (id == kOptType && command.type != TypeUse::kNone) return true;
  // checksum drives no card but takes the card's options, as the other commands do, so that
  // one set of options serves a script's every step.
  return command.run_options && (takes(record_options(), id) || takes(card_options(), id));
}

// An option or file a command has no use for is refused, so that a mistyped command line does
// not quietly do something else.
bool check_command(const std::vector<int>& seen, std::span<const CommandSpec> commands, Options& o,
                   std::string& error) {
  JobOptions& job = o.job;
  if (o.help_io && !o.help) {
    error = "--io goes with help: eprom help --io";
    return false;
  }
  if (job.command.empty()) {
    for (int id : seen)
      if (!takes(menu_options(), id) && id != kOptHelp && id != kOptVersion && id != kOptIo) {
        error = name_of(id) + " goes with a command (" + command_list(commands) + ")";
        return false;
      }
    return true;
  }
  const auto command = std::find_if(commands.begin(), commands.end(),
                                    [&](const CommandSpec& c) { return job.command == c.name; });
  if (command == commands.end()) {
    std::vector<std::string_view> names;
    for (const CommandSpec& c : commands) names.push_back(c.name);
    error = "unknown command \"" + job.command + "\"" + did_you_mean(job.command, names) +
            " (try --help)";
    return false;
  }
  o.command = &*command;
  for (int id : seen) {
    if (command_takes(*command, id)) continue;
    const auto reason = std::find_if(command->refused.begin(), command->refused.end(),
                                     [id](const OptionUse& u) { return u.id == id; });
    if (reason != command->refused.end())
      error = std::string(reason->help);
    else if (id == kOptKeys || id == kOptScreen)
      error = name_of(id) + " is for the menu, not for \"" + job.command + "\"";
    else if (id == kOptIo)
      error = "--io goes with help alone: eprom help --io";
    else
      error = name_of(id) + " does not go with \"" + job.command + "\"";
    return false;
  }
  if (o.help || o.version) return true;
  if (command->type == TypeUse::kNeeded && !job.type) {
    error = "\"" + job.command + "\" needs the part type: -t TYPE (2764 ... 27512, MC68701)";
    return false;
  }
  if (command->check != nullptr) {
    error = command->check(o);
    if (!error.empty()) return false;
  }
  const int files = static_cast<int>(job.operands.size());
  if (files < command->min_operands) {
    error = "\"" + job.command + "\" needs " + std::string(command->operand_names);
    return false;
  }
  if (command->max_operands >= 0 && files > command->max_operands) {
    error = "\"" + job.command + "\" does not take \"" +
            job.operands[static_cast<std::size_t>(command->max_operands)] + "\"";
    return false;
  }
  return true;
}

// What getopt_long refused ('?'): an unknown option, or a value given to one that takes none.
std::string refused_option(const char* word) {
  const std::string given = word != nullptr ? word : "";
  // Inside a cluster of short options ("-q|") the word before is the last one taken whole:
  // only an option of the table can have been given a value it takes none of.
  const bool known = std::any_of(option_table().begin(), option_table().end(),
                                 [](const OptionSpec& s) { return s.id == optopt; });
  if (known && given.rfind("--", 0) == 0 && given.find('=') != std::string::npos)
    return name_of(optopt) + " takes no value";
  if (optopt != 0 && optopt < 256)
    return "unknown option \"-" + std::string(1, static_cast<char>(optopt)) + "\" (try --help)";
  // An abbreviation that fits more than one option is told with them.
  std::vector<std::string_view> names;
  for (const OptionSpec& s : option_table()) names.push_back(s.name);
  const std::string bare = given.rfind("--", 0) == 0 ? given.substr(2, given.find('=') - 2) : given;
  std::string fits;
  for (const std::string_view name : names)
    if (!bare.empty() && name.rfind(bare, 0) == 0)
      fits += (fits.empty() ? "" : ", ") + ("--" + std::string(name));
  if (fits.find(',') != std::string::npos) return "option \"" + given + "\" is ambiguous: " + fits;
  return "unknown option \"" + given + "\"" + did_you_mean(bare, names, "--") + " (try --help)";
}

// Sets what option `id` says; `value` is its value, or empty for an option without one.
bool apply_option(int id, const std::string& value, Options& o, std::string& error) {
  uint32_t number = 0;
  switch (id) {
    case kOptHelp: o.help = true; break;
    case kOptIo: o.help_io = true; break;
    case kOptVersion: o.version = true; break;
    case kOptRealtime: o.realtime = true; break;
    case kOptKeys: o.keys = value; break;
    case kOptScreen: o.screen = value; break;
    case kOptTrace: o.trace = value; break;
    case kOptLog: o.log = value; break;
    case kOptStation:
      // A name for the record, shown in reports: one line of printable characters.
      if (value.empty() || value.size() > kLongestStation ||
          std::any_of(value.begin(), value.end(),
                      [](unsigned char c) { return c < 0x20 || c == 0x7F; })) {
        error = "--station takes a name of 1 to " + std::to_string(kLongestStation) +
                " characters, no control characters";
        return false;
      }
      o.station = value;
      break;
    case kOptMap: o.map = value; break;
    case kOptChart: o.job.chart = value; break;
    case kOptSplit: o.job.split = value; break;
    case kOptSwap: o.job.swap = true; break;
    case kOptCopies: o.job.copies = true; break;
    case kOptVote: o.job.vote = true; break;
    case kOptInto: o.job.into = value; break;
    case kOptDat:
      if (!o.job.dats) o.job.dats.emplace();
      o.job.dats->push_back(value);
      break;
    case kOptReads: {
      const auto n = parse_number(value);
      if (!n || *n < 2 || *n > kMostReads) {
        error = "--reads takes a count from 2 to " + std::to_string(kMostReads) + ", not \"" +
                value + "\"";
        return false;
      }
      o.job.reads = *n;
      break;
    }
    case kOptChip:
      o.chip = value;
      o.chip_given = true;
      break;
    case kOptSocket: o.socket = value; break;
    case kOptFixture: o.fixture = value; break;
    case kOptPrinter: o.printer = value; break;
    case kOptCard: return set_card(value, o, error);
    case 't': o.job.type = value; break;
    case 'q': o.job.quiet = true; break;
    case kOptJson: o.job.json = true; break;
    case kOptTruncate: o.job.truncate = true; break;
    case kOptAll: o.job.all = true; break;
    case kOptNoVerify: o.job.verify = false; break;
    case kOptRepeat: o.job.repeat = true; break;
    case kOptSerialFile: o.job.serial_file = value; break;
    case kOptSerial: {
      SerialField field;
      if (!parse_serial_field(value, field, error)) return false;
      o.job.serial = field;
      break;
    }
    case kOptCount:
      if (const auto n = parse_number(value); n && *n >= 1) {
        o.job.count = *n;
        break;
      }
      error = "--count takes the number of parts, 1 or more, not \"" + value + "\"";
      return false;
    case kOptStart:
      if (!set_address("--start", value, 0xFFFF, number, error)) return false;
      o.job.start = static_cast<uint16_t>(number);
      break;
    case kOptLength: {
      const auto n = parse_number(value);
      if (!n || *n == 0 || *n > 0x10000) {
        error = "--length takes a count of bytes from 1 to 0x10000 (decimal or 0x hex), not \"" +
                value + "\"";
        return false;
      }
      o.job.length = *n;
      break;
    }
    case kOptEnd:
      if (!set_address("--end", value, 0xFFFF, number, error)) return false;
      o.job.end = static_cast<uint16_t>(number);
      break;
    case kOptOffset:
      if (!set_address("--offset", value, 0xFFFFFFFF, number, error)) return false;
      o.job.offset = number;
      break;
    case kOptFormat: return set_format(value, o.job, error);
    case kOptAlgorithm: return set_algorithm(value, o.job, error);
    case kOptProgress: return set_progress(value, o.job, error);
    default: error = "unknown option (try --help)"; return false;
  }
  return true;
}

bool takes_value(int id) { return !option_spec(static_cast<OptionId>(id)).value.empty(); }

// A socket name with a part number in it ("parts/%d.bin") names a file for each part of a
// series. The name is never a format string: the program puts the number in place of the one
// %d, and a series refuses any other %. Outside a series a name is taken as it stands, but for
// a %d, which asks for a series.
bool series_socket_fits(const Options& o, std::string& error) {
  if (!o.socket) return true;
  const std::string& name = *o.socket;
  const std::size_t first = name.find("%d");
  if (!o.job.series()) {
    // A "%" without a d is an ordinary character here: "50%.bin" is accepted.
    if (first == std::string::npos) return true;
    error = "--socket \"" + name +
            "\" names a file for each part of a series: add --count N or --repeat";
    return false;
  }
  // A name without "%" will do as long as many_parts() does not report more than one part to be
  // named.
  if (name.find('%') == std::string::npos && !o.job.many_parts()) return true;
  // The first "%" must be the one in "%d", and none may follow. "parts/%d.bin" has it at 6 and
  // passes; in "a%%d" the first "%" is at 1 but "%d" at 2, so it is refused, as is "%d-%d".
  if (first == std::string::npos || name.find('%') != first ||
      name.find('%', first + 1) != std::string::npos) {
    error =
        "a series takes --socket with one %d, the part's number (parts/%d.bin), and no other %, "
        "not \"" +
        name + "\"";
    return false;
  }
  return true;
}

}  // namespace

bool parse_options(const std::vector<std::string>& args, std::span<const CommandSpec> commands,
                   Options& o, std::string& error) {
  o.arguments = args;  // as typed, for the job record
  // getopt_long wants a writable argv of its own; it permutes the words so that the command
  // and the file may stand anywhere among the options.
  std::vector<std::string> words;
  words.reserve(args.size() + 1);
  words.emplace_back("eprom");
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(words.size());

  optind = 0;  // glibc: start afresh, as every call parses a new command line
  opterr = 0;
  std::vector<int> seen;
  for (;;) {
    const int id = getopt_long(argc, argv.data(), kShortOptions, long_options().data(), nullptr);
    if (id == -1) break;
    if (id == ':') {
      error = name_of(optopt) + " needs a value";
      return false;
    }
    if (id == '?') {
      error = refused_option(argv[static_cast<std::size_t>(optind) - 1]);
      return false;
    }
    seen.push_back(id);
    const std::string value = optarg != nullptr ? optarg : "";
    if (takes_value(id) && value.empty()) {
      error = name_of(id) + " needs a value";
      return false;
    }
    if (!apply_option(id, value, o, error)) return false;
  }
  for (int i = optind; i < argc; ++i) {
    if (o.job.command.empty())
      o.job.command = argv[static_cast<std::size_t>(i)];
    else
      o.job.operands.emplace_back(argv[static_cast<std::size_t>(i)]);
  }
  // "help [COMMAND]" asks for what --help gives, for the whole program or one command.
  if (o.job.command == kHelpWord) {
    if (o.job.operands.size() > 1) {
      error = "help takes one command at most";
      return false;
    }
    o.help = true;
    o.job.command = o.job.operands.empty() ? "" : o.job.operands.front();
    o.job.operands.clear();
  }
  if (!check_command(seen, commands, o, error)) return false;
  if (o.job.count && o.job.repeat) {
    error = "--count and --repeat: a series has a number of parts or goes on until stopped";
    return false;
  }
  if (o.job.length && o.job.end) {
    error = "--length and --end both end the range: give one of them";
    return false;
  }
  if (!series_socket_fits(o, error)) return false;
  if (o.job.serial_file && !o.job.serial) {
    error = "--serial-file goes with --serial ADDR:LEN:FIRST (where the serial goes)";
    return false;
  }
  if (o.screen && !o.keys) {
    error = "--screen goes with --keys";
    return false;
  }
  return true;
}

// EPROM_VERSION must expand to a string literal, as the three pieces are joined when compiled.
std::string version_text() { return "eprom " EPROM_VERSION "\n"; }

}  // namespace eprom
