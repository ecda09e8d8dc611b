#pragma once
// The launcher's command line. The options bind the platform; the program has none of its own.

#include <optional>
#include <string>
#include <vector>

namespace eprom {

enum class CardKind { kSim, kPorts, kDevPort };

struct Options {
  std::optional<std::string> keys;    // --keys FILE, "-" for standard input
  std::optional<std::string> screen;  // --screen FILE
  std::optional<std::string> trace;   // --trace FILE
  bool realtime = false;              // --realtime
  CardKind card = CardKind::kSim;     // --card sim|ports|devport[=PATH]
  std::string devport_path = "/dev/port";
  std::string chip = "2764";           // --chip TYPE[,...] (the simulated card)
  std::optional<std::string> socket;   // --socket FILE
  std::optional<std::string> fixture;  // --fixture FILE
  std::optional<std::string> printer;  // --printer TARGET
  bool help = false;
  bool version = false;
};

// Gives false and a one-line message for a bad option or value.
bool parse_options(const std::vector<std::string>& args, Options& options, std::string& error);

std::string usage_text();
std::string version_text();

}  // namespace eprom
