#pragma once
// The launcher's command line. The options bind the platform; the program has none of its own.
// A command word (read, program, ...) makes it a one-shot run instead of the menu.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/options/command_spec.h"
#include "host/options/serial_option.h"
#include "images/image.h"

namespace eprom {

enum class CardKind { kSim, kPorts, kDevPort };

// --progress: the bar when standard error is a terminal, JSON Lines there, or nothing.
enum class ProgressKind { kBar, kJson, kNone };

// What a one-shot command was asked to do (see usage_text()).
struct JobOptions {
  std::string command;                           // empty: the menu
  std::vector<std::string> operands;             // the image file, or the report's logs
  std::optional<std::string> type;               // -t/--type
  std::optional<uint16_t> start;                 // --start ADDR
  std::optional<uint32_t> length;                // --length N
  std::optional<uint16_t> end;                   // --end ADDR (the range's last address)
  bool standard_algorithm = false;               // --algorithm standard
  ImageFormat format = ImageFormat::kByContent;  // --format
  uint32_t offset = 0;                           // --offset ADDR
  bool truncate = false;                         // --truncate
  bool all = false;                              // --all
  bool verify = true;                            // --no-verify clears it
  bool quiet = false;                            // -q/--quiet
  bool json = false;                             // --json
  ProgressKind progress = ProgressKind::kBar;    // --progress bar|json|none
  std::optional<std::string> chart;              // report: --chart FILE.png
  std::optional<uint32_t> count;                 // program: --count N, a series of N parts
  std::optional<SerialField> serial;             // program: --serial ADDR:LEN:FIRST[:CODING]
  std::optional<std::string> serial_file;        // program: --serial-file FILE, the next serial
  bool repeat = false;  // program: --repeat, parts until the operator stops
  // A series of parts (see part_series.h); --serial alone is a series of one part.
  bool series() const { return count.has_value() || repeat || serial.has_value(); }
  // The operator puts in part after part.
  bool many_parts() const { return repeat || (count && *count > 1); }
  std::optional<std::string> split;              // --split N:K, as given
  bool swap = false;                             // --swap
  bool copies = false;                           // --copies
  uint32_t reads = 1;                            // read: --reads N
  bool vote = false;                             // read: --vote
  std::optional<std::string> into;               // read: --into FILE
  std::optional<std::vector<std::string>> dats;  // identify, read: --dat FILE, once or more

  bool laid_out() const { return split || swap || copies; }
};

// --station: a name as long as a host's may be.
inline constexpr std::size_t kLongestStation = 64;

// read --reads: more would only take longer to say the same.
inline constexpr uint32_t kMostReads = 100;

struct Options {
  std::optional<std::string> keys;    // --keys FILE, "-" for standard input
  std::optional<std::string> screen;  // --screen FILE
  std::optional<std::string> trace;   // --trace FILE
  std::optional<std::string> log;     // --log FILE
  std::optional<std::string> map;     // --map DIR
  bool realtime = false;              // --realtime
  CardKind card = CardKind::kSim;     // --card sim|ports|devport[=PATH]
  std::string devport_path = "/dev/port";
  std::string chip = "2764";  // --chip TYPE[,...] (the simulated card)
  bool chip_given = false;
  std::optional<std::string> socket;   // --socket FILE
  std::optional<std::string> fixture;  // --fixture FILE
  std::optional<std::string> printer;  // --printer TARGET
  bool help = false;
  bool help_io = false;  // help --io
  bool version = false;
  JobOptions job;
  const CommandSpec* command = nullptr;  // the table's entry for job.command; null: the menu
  std::vector<std::string> arguments;    // every word after the program's name, as typed
  // --station NAME: who writes the record (by default the host's name)
  std::optional<std::string> station;
};

// Gives false and a one-line message for a bad option or value. `commands` is the table of
// commands (command_table()).
bool parse_options(const std::vector<std::string>& args, std::span<const CommandSpec> commands,
                   Options& options, std::string& error);

std::string version_text();

}  // namespace eprom
