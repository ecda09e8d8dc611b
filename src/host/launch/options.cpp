/*
 * Turns the launcher's words into an Options and holds the help and version texts. The words are
 * walked once from left to right: each is split into a name and perhaps a value, flags are set at
 * once, and a name that needs a value takes it from behind the "=" or from the next word. The
 * first bad word ends the walk with a message, and what was set before it stays set. Rules between
 * options are checked after the walk.
 */
#include "host/launch/options.h"

namespace eprom {

namespace {

// An option missing from this list is refused as unknown, so a new one with a value needs an entry
// here as well as a branch in parse_options.
bool takes_value(const std::string& name) {
  return name == "--keys" || name == "--screen" || name == "--trace" || name == "--card" ||
         name == "--chip" || name == "--socket" || name == "--fixture" || name == "--printer";
}

bool set_card(const std::string& value, Options& o, std::string& error) {
  if (value == "sim") {
    o.card = CardKind::kSim;
  } else if (value == "ports") {
    o.card = CardKind::kPorts;
  } else if (value == "devport") {
    // The path stays as it is here, so a path set by an earlier --card is kept.
    o.card = CardKind::kDevPort;
  } else if (value.rfind("devport=", 0) == 0 && value.size() > 8) {
    // The prefix "devport=" is 8 characters long: "devport=/dev/x" gives "/dev/x", while
    // "devport=" with nothing behind it falls through to the error.
    o.card = CardKind::kDevPort;
    o.devport_path = value.substr(8);
  } else {
    error = "--card takes sim, ports or devport[=PATH], not \"" + value + "\"";
    return false;
  }
  return true;
}

}  // namespace

bool parse_options(const std::vector<std::string>& args, Options& o, std::string& error) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    std::optional<std::string> value;
    // Only the first "=" splits the word: "--card=devport=/dev/x" gives "--card" and
    // "devport=/dev/x".
    if (const auto eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
      // The value is cut out first, while the name still holds the whole word.
      value = name.substr(eq + 1);
      name = name.substr(0, eq);
    }
    if (name == "--help" || name == "-h") {
      o.help = true;
      continue;
    }
    if (name == "--version") {
      o.version = true;
      continue;
    }
    if (name == "--realtime") {
      o.realtime = true;
      continue;
    }
    // Words that are no option at all end here too, since this command line has no operands.
    if (!takes_value(name)) {
      error = "unknown option \"" + args[i] + "\" (try --help)";
      return false;
    }
    if (!value) {
      if (i + 1 >= args.size()) {
        error = name + " needs a value";
        return false;
      }
      // Moving i on keeps the value from being read as an option in the next round.
      value = args[++i];
    }
    // Catches "--keys=" as well as an empty word given as the value.
    if (value->empty()) {
      error = name + " needs a value";
      return false;
    }
    // The last branch stands for --card, the one name takes_value leaves over; a new option needs
    // its branch before it, or its value would be read as a kind of card.
    if (name == "--keys")
      o.keys = *value;
    else if (name == "--screen")
      o.screen = *value;
    else if (name == "--trace")
      o.trace = *value;
    else if (name == "--chip")
      o.chip = *value;
    else if (name == "--socket")
      o.socket = *value;
    else if (name == "--fixture")
      o.fixture = *value;
    else if (name == "--printer")
      o.printer = *value;
    else if (!set_card(*value, o, error))
      return false;
  }
  // Checked after the loop, so that the two options may come in either order.
  if (o.screen && !o.keys) {
    error = "--screen goes with --keys";
    return false;
  }
  return true;
}

std::string version_text() { return "eprom 1.6\n"; }

std::string usage_text() {
  // The raw string ends at the first closing parenthesis followed by a quote, so the help text
  // must not hold that pair.
  return R"(Usage: eprom [OPTION]...
Operator's program for the EPROM programmer card: reads, blank-checks, verifies and
programs 2764 to 27512 EPROMs and fills the MC68701 fixture, from an 80x25 text menu.
With no options it runs in this terminal on the simulated card.

Front end:
  --keys FILE         run without a terminal, taking keys from FILE ("-": standard input);
                      each character is the key that types it, newlines are skipped,
                      <Enter> <Esc> <Up> <Down> <Left> <Right> <Home> <End> <PgUp> <PgDn>
                      <Ins> <Del> <Backspace> <Tab> <F1>..<F10> are named keys, <lt> is "<".
                      When the script runs out the program exits with status 3.
  --screen FILE       with --keys: write the screen to FILE when the run ends
  --trace FILE        write every port access and counted wait to FILE

Card:
  --card sim          the simulated programmer card (the default)
  --card ports        the real card through the processor's I/O ports (x86 Linux, root
                      or CAP_SYS_RAWIO; root is given up once the ports are granted)
  --card devport[=PATH]
                      the real card through /dev/port or PATH (root or CAP_SYS_RAWIO;
                      root is given up once the file is open)
  --realtime          counted waits take real time (one count is 50 ms / 0x5100), as
                      they always do with a real card
  --chip TYPE[,SETTING]...
                      part in the simulated socket: 2764 2764A 27128 27128A 27256 27256A
                      27512 (default 2764), with settings (numbers decimal or 0x hex;
                      where slow and dead cells overlap, the later setting wins):
                        pulse=COUNTS             pulse time a cell needs (default 0x144,
                                                 one first Intelligent pulse)
                        slow=ADDR[-ADDR]:COUNTS  these cells need COUNTS
                        dead=ADDR[-ADDR]         these cells never program
                      e.g. --chip 27256,slow=0x0123:0x800,dead=0x7F00-0x7FFF
  --socket FILE       contents of the simulated part, kept between runs
  --fixture FILE      receives the simulated MC68701 fixture's memory after each transfer

Printer:
  --printer TARGET    where the printer's output goes (default: the file eprom-printer.txt
                      in the current directory):
                        FILE          appended to, as paper piles up in a printer
                        /dev/usb/lp0  a printer device (/dev/lp0 ...), a line at a time
                        "|COMMAND"    the input of COMMAND, run by /bin/sh, one run per
                                      listing; for example "|lp" for the print spooler
                      A target that cannot be written is a printer not on line.

  --help              show this help
  --version           show the version
)";
}

}  // namespace eprom
