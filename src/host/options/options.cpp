#include "host/options/options.h"

#include <getopt.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <iterator>

namespace eprom {

namespace {

// Long options without a short form get numbers above every character.
enum LongOnly : int {
  kKeys = 256,
  kScreen,
  kTrace,
  kRealtime,
  kCard,
  kChip,
  kSocket,
  kFixture,
  kPrinter,
  kVersion,
  kStart,
  kAlgorithm,
  kFormat,
  kOffset,
  kTruncate,
  kAll,
  kNoVerify,
  kJson,
  kLog,
  kMap,
  kChart,
  kCount,
  kRepeat,
  kLength,
  kEnd,
  kSerial,
  kSerialFile,
  kProgress,
  kSplit,
  kSwap,
  kCopies,
  kReads,
  kVote,
  kInto,
  kStation,
};

constexpr option kLongOptions[] = {
    {"keys", required_argument, nullptr, kKeys},
    {"screen", required_argument, nullptr, kScreen},
    {"trace", required_argument, nullptr, kTrace},
    {"realtime", no_argument, nullptr, kRealtime},
    {"card", required_argument, nullptr, kCard},
    {"chip", required_argument, nullptr, kChip},
    {"socket", required_argument, nullptr, kSocket},
    {"fixture", required_argument, nullptr, kFixture},
    {"printer", required_argument, nullptr, kPrinter},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, kVersion},
    {"type", required_argument, nullptr, 't'},
    {"start", required_argument, nullptr, kStart},
    {"algorithm", required_argument, nullptr, kAlgorithm},
    {"format", required_argument, nullptr, kFormat},
    {"offset", required_argument, nullptr, kOffset},
    {"truncate", no_argument, nullptr, kTruncate},
    {"all", no_argument, nullptr, kAll},
    {"no-verify", no_argument, nullptr, kNoVerify},
    {"quiet", no_argument, nullptr, 'q'},
    {"json", no_argument, nullptr, kJson},
    {"log", required_argument, nullptr, kLog},
    {"map", required_argument, nullptr, kMap},
    {"chart", required_argument, nullptr, kChart},
    {"count", required_argument, nullptr, kCount},
    {"repeat", no_argument, nullptr, kRepeat},
    {"length", required_argument, nullptr, kLength},
    {"end", required_argument, nullptr, kEnd},
    {"serial", required_argument, nullptr, kSerial},
    {"serial-file", required_argument, nullptr, kSerialFile},
    {"progress", required_argument, nullptr, kProgress},
    {"split", required_argument, nullptr, kSplit},
    {"swap", no_argument, nullptr, kSwap},
    {"copies", no_argument, nullptr, kCopies},
    {"reads", required_argument, nullptr, kReads},
    {"vote", no_argument, nullptr, kVote},
    {"into", required_argument, nullptr, kInto},
    {"station", required_argument, nullptr, kStation},
    {nullptr, 0, nullptr, 0},
};

// ':' first: a missing value is told apart from an unknown option.
constexpr const char* kShortOptions = ":t:qh";

std::string option_name(int val) {
  if (val > 0 && val < 256) {
    for (const option& o : kLongOptions)
      if (o.name != nullptr && o.val == val) return "--" + std::string(o.name);
    return std::string("-") + static_cast<char>(val);
  }
  for (const option& o : kLongOptions)
    if (o.name != nullptr && o.val == val) return "--" + std::string(o.name);
  return "?";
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
    error = "--card takes sim, ports or devport[=PATH], not \"" + value + "\"";
    return false;
  }
  return true;
}

// Decimal, or hex after 0x.
std::optional<uint32_t> parse_number(const std::string& s) {
  const std::optional<uint64_t> n = parse_unsigned(s);
  if (!n || *n > 0xFFFFFFFF) return std::nullopt;
  return static_cast<uint32_t>(*n);
}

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
  if (value == "raw" || value == "binary")
    job.format = ImageFormat::kRaw;
  else if (value == "ihex" || value == "intel")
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
    error = "--format takes raw, ihex, srec, s19, s28 or s37, not \"" + value + "\"";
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
    error = "--algorithm takes intelligent or standard, not \"" + value + "\"";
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
    error = "--progress takes bar, json or none, not \"" + value + "\"";
    return false;
  }
  return true;
}

// Which command takes what: an option or file a command has no use for is refused, so that a
// mistyped command line does not quietly do something else.
struct CommandRule {
  const char* name;
  bool needs_type;
  int files;  // how many image files it takes; -1: one log file or more
  std::vector<int> options;
  bool card = true;  // takes the card's and the record's options
};

const std::vector<CommandRule>& command_rules() {
  static const std::vector<CommandRule> kRules = {
      {"read",
       true,
       1,
       {kStart, kLength, kEnd, kFormat, kOffset, kReads, kVote, kSplit, kSwap, kCopies, kInto}},
      {"program",
       true,
       1,
       {kStart, kAlgorithm, kFormat, kOffset, kTruncate, kAll, kNoVerify, kCount, kRepeat, kSerial,
        kSerialFile, kSplit, kSwap, kCopies}},
      {"verify",
       true,
       1,
       {kStart, kLength, kEnd, kFormat, kOffset, kTruncate, kSplit, kSwap, kCopies}},
      {"blank", true, 0, {kStart, kLength, kEnd}},
      {"list", true, 0, {kStart, kLength, kEnd, kPrinter}},
      {"checksum", false, 1, {kFormat, kOffset, kTruncate, kSplit, kSwap, kCopies}},
      {"report", false, -1, {kChart, kJson}, false},
      {"convert", false, 2, {kFormat, kOffset, kTruncate, 'q'}, false},
  };
  return kRules;
}

// Options every command takes, and the menu's own.
constexpr int kCardOptions[] = {kTrace, kRealtime, kCard, kChip, kSocket,   kFixture,
                                kLog,   kMap,      'q',   kJson, kProgress, kStation};
constexpr int kJobOnly[] = {'t',     kStart,    kLength, kEnd,      kAlgorithm,  kFormat,
                            kOffset, kTruncate, kAll,    kNoVerify, 'q',         kJson,
                            kChart,  kCount,    kRepeat, kSerial,   kSerialFile, kProgress,
                            kSplit,  kSwap,     kCopies, kReads,    kVote,       kInto};
constexpr int kMenuOnly[] = {kKeys, kScreen};

// The board layouts and the repeat reads, where they go together and where not.
bool check_layout(Options& o, std::string& error) {
  const JobOptions& job = o.job;
  if (job.command == "read" && job.copies) {
    error =
        "--copies has no way back: a read cannot tell which copy a byte is (read the part "
        "as it is)";
    return false;
  }
  if (job.vote && job.reads < 2) {
    error = "--vote goes with --reads N: it takes each bit as most reads gave it";
    return false;
  }
  if (job.command == "read" && (job.split || job.swap) && !job.into) {
    error =
        "read --split and --swap put the part's bytes into their places in a board's "
        "image: name it with --into FILE";
    return false;
  }
  if (job.command == "checksum" && job.copies && !job.type) {
    error = "checksum --copies needs the part the copies fill: -t TYPE";
    return false;
  }
  return true;
}

bool check_command(const std::vector<int>& seen, Options& o, std::string& error) {
  JobOptions& job = o.job;
  if (job.command.empty()) {
    for (int id : seen)
      if (std::find(std::begin(kJobOnly), std::end(kJobOnly), id) != std::end(kJobOnly)) {
        error = option_name(id) + " goes with a command (read, program, verify, blank, list, " +
                "checksum, convert, report)";
        return false;
      }
    return true;
  }
  const auto& rules = command_rules();
  const auto rule = std::find_if(rules.begin(), rules.end(),
                                 [&](const CommandRule& r) { return job.command == r.name; });
  if (rule == rules.end()) {
    error = "unknown command \"" + job.command + "\" (try --help)";
    return false;
  }
  for (int id : seen) {
    if (std::find(std::begin(kMenuOnly), std::end(kMenuOnly), id) != std::end(kMenuOnly)) {
      error = option_name(id) + " is for the menu, not for \"" + job.command + "\"";
      return false;
    }
    const bool general = (rule->card && (std::find(std::begin(kCardOptions), std::end(kCardOptions),
                                                   id) != std::end(kCardOptions) ||
                                         id == 't')) ||
                         id == 'h' || id == kVersion;
    const bool own =
        std::find(rule->options.begin(), rule->options.end(), id) != rule->options.end();
    if (!general && !own) {
      error = option_name(id) + " does not go with \"" + job.command + "\"";
      return false;
    }
    // checksum -t sizes the part a layout fills, and has no use without one.
    if (id == 't' && !rule->needs_type && !(job.command == "checksum" && job.laid_out())) {
      error = "\"" + job.command + "\" needs no part type";
      return false;
    }
  }
  if (o.help || o.version) return true;
  if (rule->needs_type && !job.type) {
    error = "\"" + job.command + "\" needs the part type: -t TYPE (2764 ... 27512, MC68701)";
    return false;
  }
  if (!check_layout(o, error)) return false;
  const int files = static_cast<int>(job.operands.size());
  if (job.command == "read" && job.into) {
    if (files == 0) return true;
    error = "read --into writes FILE: it takes no image \"" + job.operands[0] + "\"";
    return false;
  }
  if (rule->files < 0) {
    if (files > 0) return true;
    error = "\"" + job.command + "\" needs a job log (LOG..., as --log writes them)";
    return false;
  }
  if (files < rule->files) {
    error = "\"" + job.command + "\" needs " +
            (rule->files == 2 ? "IMAGE and OUT, the file it reads and the one it writes"
                              : "an image file");
    return false;
  }
  if (files > rule->files) {
    error = "\"" + job.command + "\" does not take \"" + job.operands[rule->files] + "\"";
    return false;
  }
  return true;
}

// What getopt_long refused ('?'): an unknown option, or a value given to one that takes none.
std::string refused_option(const char* word) {
  const std::string given = word != nullptr ? word : "";
  if (optopt != 0 && given.rfind("--", 0) == 0 && given.find('=') != std::string::npos)
    return option_name(optopt) + " takes no value";
  if (optopt != 0 && optopt < 256)
    return "unknown option \"-" + std::string(1, static_cast<char>(optopt)) + "\" (try --help)";
  return "unknown option \"" + given + "\" (try --help)";
}

// Sets what option `id` says; `value` is its value, or empty for an option without one.
bool apply_option(int id, const std::string& value, Options& o, std::string& error) {
  uint32_t number = 0;
  switch (id) {
    case 'h': o.help = true; break;
    case kVersion: o.version = true; break;
    case kRealtime: o.realtime = true; break;
    case kKeys: o.keys = value; break;
    case kScreen: o.screen = value; break;
    case kTrace: o.trace = value; break;
    case kLog: o.log = value; break;
    case kStation:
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
    case kMap: o.map = value; break;
    case kChart: o.job.chart = value; break;
    case kSplit: o.job.split = value; break;
    case kSwap: o.job.swap = true; break;
    case kCopies: o.job.copies = true; break;
    case kVote: o.job.vote = true; break;
    case kInto: o.job.into = value; break;
    case kReads: {
      const auto n = parse_number(value);
      if (!n || *n < 2 || *n > kMostReads) {
        error = "--reads takes a count from 2 to " + std::to_string(kMostReads) + ", not \"" +
                value + "\"";
        return false;
      }
      o.job.reads = *n;
      break;
    }
    case kChip:
      o.chip = value;
      o.chip_given = true;
      break;
    case kSocket: o.socket = value; break;
    case kFixture: o.fixture = value; break;
    case kPrinter: o.printer = value; break;
    case kCard: return set_card(value, o, error);
    case 't': o.job.type = value; break;
    case 'q': o.job.quiet = true; break;
    case kJson: o.job.json = true; break;
    case kTruncate: o.job.truncate = true; break;
    case kAll: o.job.all = true; break;
    case kNoVerify: o.job.verify = false; break;
    case kRepeat: o.job.repeat = true; break;
    case kSerialFile: o.job.serial_file = value; break;
    case kSerial: {
      SerialField field;
      if (!parse_serial_field(value, field, error)) return false;
      o.job.serial = field;
      break;
    }
    case kCount:
      if (const auto n = parse_number(value); n && *n >= 1) {
        o.job.count = *n;
        break;
      }
      error = "--count takes the number of parts, 1 or more, not \"" + value + "\"";
      return false;
    case kStart:
      if (!set_address("--start", value, 0xFFFF, number, error)) return false;
      o.job.start = static_cast<uint16_t>(number);
      break;
    case kLength: {
      const auto n = parse_number(value);
      if (!n || *n == 0 || *n > 0x10000) {
        error = "--length takes a count of bytes from 1 to 0x10000 (decimal or 0x hex), not \"" +
                value + "\"";
        return false;
      }
      o.job.length = *n;
      break;
    }
    case kEnd:
      if (!set_address("--end", value, 0xFFFF, number, error)) return false;
      o.job.end = static_cast<uint16_t>(number);
      break;
    case kOffset:
      if (!set_address("--offset", value, 0xFFFFFFFF, number, error)) return false;
      o.job.offset = number;
      break;
    case kFormat: return set_format(value, o.job, error);
    case kAlgorithm: return set_algorithm(value, o.job, error);
    case kProgress: return set_progress(value, o.job, error);
    default: error = "unknown option (try --help)"; return false;
  }
  return true;
}

bool takes_value(int id) {
  return std::any_of(std::begin(kLongOptions), std::end(kLongOptions),
                     [id](const option& x) { return x.val == id && x.has_arg; });
}

// A socket name with a part number in it ("parts/%d.bin") names a file for each part of a
// series. The name is never a format string: the program puts the number in place of the one
// %d, and a series refuses any other %. Outside a series a name is taken as it stands, but for
// a %d, which asks for a series.
bool series_socket_fits(const Options& o, std::string& error) {
  if (!o.socket) return true;
  const std::string& name = *o.socket;
  const std::size_t first = name.find("%d");
  if (!o.job.series()) {
    if (first == std::string::npos) return true;
    error = "--socket \"" + name +
            "\" names a file for each part of a series: add --count N or --repeat";
    return false;
  }
  if (name.find('%') == std::string::npos && !o.job.many_parts()) return true;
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

bool parse_options(const std::vector<std::string>& args, Options& o, std::string& error) {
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
    const int id = getopt_long(argc, argv.data(), kShortOptions, kLongOptions, nullptr);
    if (id == -1) break;
    if (id == ':') {
      error = option_name(optopt) + " needs a value";
      return false;
    }
    if (id == '?') {
      error = refused_option(argv[static_cast<std::size_t>(optind) - 1]);
      return false;
    }
    seen.push_back(id);
    const std::string value = optarg != nullptr ? optarg : "";
    if (takes_value(id) && value.empty()) {
      error = option_name(id) + " needs a value";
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
  if (o.job.command == "help") {
    if (o.job.operands.size() > 1) {
      error = "help takes one command at most";
      return false;
    }
    o.help = true;
    o.job.command = o.job.operands.empty() ? "" : o.job.operands.front();
    o.job.operands.clear();
  }
  if (!check_command(seen, o, error)) return false;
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

std::string version_text() { return "eprom " EPROM_VERSION "\n"; }

}  // namespace eprom
