/*
 * Builds the help pages and the list of files as strings, which the caller prints. Command entries
 * and the option table supply the content; option_lines sets each label beside its help, and
 * wrapped does all the line breaking. command_help carries one list of options already shown
 * through its sections, so their order decides which wording appears. usage_text goes by option
 * groups instead and has no such list.
 */
#include "host/options/command_help.h"

#include <algorithm>

#include "host/options/option_table.h"

namespace eprom {

namespace {

// Where an option's help starts, in the column after its label.
constexpr std::size_t kHelpColumn = 26;

std::string option_label(const OptionSpec& o) {
  std::string label = option_name(o.id, true);
  if (!o.value.empty()) label += " " + std::string(o.value);
  return label;
}

// "  --log FILE              append one line ...", the help wrapped under its column.
std::string option_lines(const std::string& label, std::string_view help) {
  std::string lines = "  " + label;
  // Keeps at least two blanks between label and help. A label of 22 characters makes 24 with its
  // margin and still fits before column 26; one of 23 gets a line of its own, with the help below
  // it.
  if (lines.size() + 2 > kHelpColumn) {
    lines += "\n";
    return lines + wrapped(help, kHelpColumn, kHelpColumn);
  }
  lines += std::string(kHelpColumn - lines.size(), ' ');
  // wrapped is asked for a fully indented first line, and those 26 blanks are then cut off because
  // the padded label takes their place. The wrapping thus counts columns as if the label were
  // there.
  return lines + wrapped(help, kHelpColumn, kHelpColumn).substr(kHelpColumn);
}

std::string option_lines(const OptionUse& use) {
  const OptionSpec& o = option_spec(use.id);
  // A command's own wording wins; a row without help, such as {kOptTruncate} in program, falls
  // back on the option table's general text.
  return option_lines(option_label(o), use.help.empty() ? o.help : use.help);
}

void add_options(std::string& page, std::span<const OptionUse> options,
                 std::vector<OptionId>& listed) {
  for (const OptionUse& use : options) {
    // The first wording of an option is the one shown, so a command's own options have to be added
    // before the shared lists.
    if (std::find(listed.begin(), listed.end(), use.id) != listed.end()) continue;
    listed.push_back(use.id);
    page += option_lines(use);
  }
}

void add_examples(std::string& page, std::string_view examples) {
  page += "\nExamples:\n";
  while (!examples.empty()) {
    const std::size_t end = std::min(examples.find('\n'), examples.size());
    page += "  " + std::string(examples.substr(0, end)) + "\n";
    // The last example has no newline after it, so end + 1 would pass the end of the view; the
    // limit makes the loop finish with an empty view.
    examples.remove_prefix(std::min(examples.size(), end + 1));
  }
}

// The long notes of the full help, each under its group's options.
constexpr std::string_view kKeyScripts =
    "Key scripts: each character of the file is the key that types it; newlines are skipped; "
    "<Enter> <Esc> <Up> <Down> <Left> <Right> <Home> <End> <PgUp> <PgDn> <Ins> <Del> "
    "<Backspace> <Tab> <F1>..<F10> are named keys, <lt> is \"<\". When the script runs out "
    "the program exits with status 3.";

constexpr std::string_view kChipSettings =
    "The simulated part: --chip TYPE is one of 2764 2764A 27128 27128A 27256 27256A 27512; "
    "settings follow it, numbers decimal or 0x hex (where slow and dead cells overlap, the "
    "later setting wins):";

// Laid out by hand and added to the page unwrapped, as are the printer targets: wrapped would
// squeeze the runs of blanks that align the columns. Keep the lines short by hand.
constexpr std::string_view kChipSettingLines =
    "    pulse=COUNTS             the pulse time a cell needs (default 0x144, one\n"
    "                             first Intelligent pulse)\n"
    "    slow=ADDR[-ADDR]:COUNTS  these cells need COUNTS\n"
    "    dead=ADDR[-ADDR]         these cells never program\n"
    "    stuck=LINE:LEVEL         a socket fault: data line D0-D7 or address line\n"
    "                             A0-A15 (as far as the part has them) held at 0 or 1\n"
    "    flaky=ADDR[-ADDR][:BITS] the bits of the mask BITS (default 0xFF) read at\n"
    "                             random at every read\n"
    "    seed=N                   the flaky reads repeat from run to run\n"
    "  e.g. --chip 27256,slow=0x0123:0x800,dead=0x7F00-0x7FFF\n"
    "       --chip 2764,stuck=D3:0\n";

constexpr std::string_view kPrinterTargets =
    "    FILE          appended to, as paper piles up in a printer\n"
    "    /dev/usb/lp0  a printer device (/dev/lp0 ...), a line at a time\n"
    "    -             standard output (list, or the menu with --keys)\n"
    "    \"|COMMAND\"    the input of COMMAND, run by /bin/sh, one run per listing;\n"
    "                  for example \"|lp\" for the print spooler\n"
    "  A target that cannot be written is a printer not on line.\n";

constexpr std::string_view kExitStatus =
    "Exit status: 0 done and good; 1 the part failed (mismatch, not blank, programming "
    "failure, needs erasing, printer not on line); 2 bad usage or input, found before the "
    "card is touched, or an output that could not be written; 3 a key script used up; "
    "128+N ended by signal N, with the card left idle.";

void add_group(std::string& page, std::string_view title, OptionGroup group) {
  page += "\n" + std::string(title) + "\n";
  for (const OptionSpec& o : option_table())
    if (o.group == group) page += option_lines(option_label(o), o.help);
}

}  // namespace

// Fills lines greedily. Runs of blanks shrink to one, '\n' forces a break, and the result ends in
// a newline even for empty text. With width 10 and no indent, "aaaa bbbb cc" breaks before "cc": 9
// + 1 + 2 is over 10. Lengths are counted in bytes.
std::string wrapped(std::string_view text, std::size_t indent, std::size_t first_indent,
                    std::size_t width) {
  std::string out;
  std::size_t column = 0;
  bool line_open = false;
  const auto start_line = [&](std::size_t blanks) {
    out += std::string(blanks, ' ');
    column = blanks;
    line_open = false;
  };
  start_line(first_indent);
  while (!text.empty()) {
    if (text.front() == '\n') {
      out += "\n";
      text.remove_prefix(1);
      start_line(indent);
      continue;
    }
    if (text.front() == ' ') {
      text.remove_prefix(1);
      continue;
    }
    std::size_t end = 0;
    while (end < text.size() && text[end] != ' ' && text[end] != '\n') ++end;
    const std::string_view word = text.substr(0, end);
    // line_open is false until a word stands on the line, so a word wider than the line is put
    // there whole instead of breaking forever.
    if (line_open && column + 1 + word.size() > width) {
      out += "\n";
      start_line(indent);
    }
    if (line_open) {
      out += ' ';
      ++column;
    }
    out += word;
    column += word.size();
    line_open = true;
    text.remove_prefix(end);
  }
  if (line_open || out.empty() || out.back() != '\n') out += "\n";
  return out;
}

std::string command_help(const CommandSpec& command) {
  std::string page = std::string(command.usage);
  page += wrapped(command.text, 0, 0);
  page += "\nOptions:\n";
  std::vector<OptionId> listed;
  if (command.type != TypeUse::kNone) {
    const bool own = std::any_of(command.options.begin(), command.options.end(),
                                 [](const OptionUse& u) { return u.id == kOptType; });
    // program and checksum describe the type themselves; the others that take one get this general
    // row, placed first.
    if (!own) {
      const OptionUse type{kOptType,
                           "the part's type, or a part number of the type screen's "
                           "lists (eprom types lists them)"};
      add_options(page, std::span(&type, 1), listed);
    }
  }
  add_options(page, command.options, listed);
  if (command.run_options) {
    page += "\nOptions of every job:\n";
    add_options(page, record_options(), listed);
  }
  if (command.drives_card) {
    page += "\nThe card (eprom --help tells more):\n";
    add_options(page, card_options(), listed);
  }
  page += "\n";
  const OptionUse help{kOptHelp, "show this help"};
  add_options(page, std::span(&help, 1), listed);
  add_examples(page, command.examples);
  return page;
}

std::string usage_text(std::span<const CommandSpec> commands) {
  std::string page =
      "Usage: eprom [OPTION]...                   the menu, in this terminal\n"
      "       eprom COMMAND [OPTION]... [FILE]...  one job, then back to the shell\n"
      "       eprom help [COMMAND]                 this help, or a command's\n";
  page += wrapped(
      "Operator's program for the EPROM programmer card: reads, blank-checks, verifies and "
      "programs 2764 to 27512 EPROMs and fills the MC68701 fixture, from an 80x25 text menu. "
      "With no options it runs in this terminal on the simulated card.",
      0, 0);
  page += "\nCommands (the part is in the socket when the command is typed):\n";
  // The synopsis serves as the label, so a long one such as identify's pushes its summary to the
  // next line.
  for (const CommandSpec& c : commands) page += option_lines(std::string(c.synopsis), c.summary);
  add_group(page, "Options of the commands (eprom help COMMAND tells which takes which):",
            OptionGroup::kCommand);
  add_group(page,
            "Options of every job and of the menu (--trace, --log, --map):", OptionGroup::kRun);
  add_group(page, "The menu:", OptionGroup::kMenu);
  page += wrapped(kKeyScripts, 2, 2);
  add_group(page, "The card:", OptionGroup::kCard);
  page += wrapped(kChipSettings, 2, 2);
  page += kChipSettingLines;
  add_group(page, "The printer (the menu's listing, and list):", OptionGroup::kPrinter);
  page += "  TARGET is one of:\n";
  page += kPrinterTargets;
  add_group(page, "The program:", OptionGroup::kProgram);
  page += "\n" + wrapped(kExitStatus, 0, 0);
  return page;
}

// Gives one line for each file a command can touch, with four fields parted by tabs: command,
// place, use and kind. The menu comes first, passed as a null command because it has no table
// entry.
std::string io_text(std::span<const CommandSpec> commands) {
  std::string text;
  const auto add = [&text](std::string_view name, const CommandSpec* command) {
    for (const FileSpec& f : files_of_command(command))
      text += std::string(name) + "\t" + place_name(f.place) + "\t" + std::string(use_name(f.use)) +
              "\t" + std::string(kind_name(f.kind)) + "\n";
  };
  add(kMenuName, nullptr);
  for (const CommandSpec& c : commands) add(c.name, &c);
  return text;
}

}  // namespace eprom
