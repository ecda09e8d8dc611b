// The help pages and `help --io`, made from the table of commands and the table of options.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "host/launch/command_table.h"
#include "host/options/command_help.h"
#include "host/options/option_table.h"
#include "host/options/options.h"
#include "host/record/map_image.h"
#include "host/wiring/distinct_files.h"

namespace eprom {
namespace {

// The newlines are dropped and a blank line stays as an empty string: "a\n\nb\n" gives "a", "" and
// "b", with nothing extra for the final newline.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Every page a user can ask for, by the words that ask for it.
std::map<std::string, std::string> every_page() {
  // The keys serve only as labels in failure messages. The general page comes from usage_text, the
  // others from command_help, one for each entry of the command table.
  std::map<std::string, std::string> pages{{"--help", usage_text(command_table())}};
  for (const CommandSpec& c : command_table())
    pages["help " + std::string(c.name)] = command_help(c);
  return pages;
}

// The options a page lists: the long names that start an option's line.
std::vector<std::string> listed_options(const std::string& page) {
  // Exactly two spaces must come before the option, so deeper-indented text and options named
  // inside a description are not counted. The short form is matched but not captured: "  -t,
  // --type" gives "--type".
  static const std::regex kOptionLine("^  (?:-[a-zA-Z], )?(--[a-z-]+)");
  std::vector<std::string> names;
  for (const std::string& line : lines_of(page))
    if (std::smatch m; std::regex_search(line, m, kOptionLine)) names.push_back(m[1]);
  return names;
}

// Whether the parser takes the option with the command (its value aside).
bool takes(std::string_view command, const std::string& option) {
  std::vector<std::string> args;
  // The menu is what runs when no command word is given, so its name is left off the command line.
  if (command != kMenuName) args.emplace_back(command);
  args.push_back(option);
  // The option must start with "--" and be in the option table: substr(2) cuts the dashes and the
  // lookup's result is dereferenced unchecked. The "x" only fills the value's place and need not
  // be a valid value.
  if (!option_spec(*option_named(option.substr(2))).value.empty()) args.emplace_back("x");
  args.emplace_back("--help");
  Options o;
  std::string error;
  // A refusal counts against the option only if it has one of these three wordings; any other
  // error, such as one about the value "x", still means the option is taken. If the parser's
  // messages are reworded, these strings must follow, or every option will seem to be taken.
  return parse_options(args, command_table(), o, error) ||
         (error.find("does not go with") == std::string::npos &&
          error.find("is for the menu") == std::string::npos &&
          error.find("goes with a command") == std::string::npos);
}

TEST(HelpPages, EveryLineFitsEightyColumnsAndListsEachOptionOnce) {
  for (const auto& [asked, page] : every_page()) {
    for (const std::string& line : lines_of(page)) {
      // size() counts bytes, so a character outside ASCII would use up more than one of the 80.
      EXPECT_LE(line.size(), 80U) << asked << ": " << line;
      EXPECT_TRUE(line.empty() || line.back() != ' ') << asked << ": trailing blank: " << line;
    }
    std::vector<std::string> names = listed_options(page);
    EXPECT_FALSE(names.empty()) << asked;
    // adjacent_find sees only neighbours, so the names are sorted to bring duplicates together.
    // The message below dereferences its result only when the check has failed, and then there is
    // a duplicate to point at.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end())
        << asked << " lists " << *std::adjacent_find(names.begin(), names.end()) << " twice";
  }
}

TEST(HelpPages, ACommandsPageListsWhatItTakesAndNothingElse) {
  for (const CommandSpec& c : command_table()) {
    const std::vector<std::string> listed = listed_options(command_help(c));
    std::set<std::string> wanted{"--help"};
    for (const OptionUse& u : c.options) wanted.insert(option_name(u.id));
    if (c.type != TypeUse::kNone) wanted.insert("--type");
    if (c.run_options)
      for (const OptionUse& u : record_options()) wanted.insert(option_name(u.id));
    if (c.drives_card)
      for (const OptionUse& u : card_options()) wanted.insert(option_name(u.id));
    // Comparing whole sets catches both an option missing from the page and one listed without
    // being declared. A set hides repeats, which the test above looks for.
    EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()), wanted) << c.name;
    // What the page lists, the command takes.
    for (const std::string& name : listed)
      EXPECT_TRUE(takes(c.name, name)) << c.name << " " << name;
  }
}

TEST(HelpPages, ExamplesAreIndentedAlikeAndCallTheProgram) {
  for (const CommandSpec& c : command_table()) {
    const std::vector<std::string> lines = lines_of(command_help(c));
    const auto examples = std::find(lines.begin(), lines.end(), "Examples:");
    // These two must stop the test: the loop below starts one past the heading. They also demand
    // at least one line of examples.
    ASSERT_NE(examples, lines.end()) << c.name;
    ASSERT_NE(examples + 1, lines.end()) << c.name;
    // The loop runs to the end of the page, so the examples must be its last section; a blank line
    // or other text after them fails.
    for (auto line = examples + 1; line != lines.end(); ++line) {
      // For the first example the previous line is the heading, which ends in a colon, so it
      // counts as a fresh command. After a line ending in a backslash, six spaces of indent are
      // wanted instead of the program's name.
      const bool continued = line[-1].back() == '\\';
      EXPECT_EQ(line->rfind(continued ? "      " : "  eprom " + std::string(c.name) + " ", 0), 0U)
          << c.name << ": " << *line;
    }
  }
}

TEST(HelpPages, TheMapPicturesAreNamedAsTheyAreWritten) {
  std::string joined;  // the page's words, its lines run together
  for (const std::string& line : lines_of(usage_text(command_table())))
    if (const std::size_t word = line.find_first_not_of(' '); word != std::string::npos)
      joined += line.substr(word) + " ";
  EXPECT_NE(joined.find("DIR/RUN-NNN-PASS.png"), std::string::npos) << joined;
  JobRecord record;
  // These values must give the very name that the usage text prints as its example; change one and
  // the other has to change with it.
  record.invocation.run = "20270102T104406Z-8413-5fdb3825";
  record.sequence = 1;
  record.pass = "blank-check";
  EXPECT_NE(joined.find("(" + map_file_name(record) + ")"), std::string::npos)
      << "the example is not the name " << map_file_name(record);
}

TEST(HelpIo, OneLineForEachFileACommandNames) {
  const std::string io = io_text(command_table());
  const std::set<std::string> kinds{
      "image", "socket",       "board-image", "log",         "map-folder", "trace", "screen",
      "chart", "printer-file", "fixture",     "serial-file", "keys",       "dat"};
  std::set<std::string> seen;
  for (const std::string& line : lines_of(io)) {
    // Four fields parted by tabs: command, place, direction and kind. An operand is a single digit
    // from 1 to 9, or * for all of them.
    static const std::regex kLine(
        "([a-z]+)\t(--[a-z-]+|operand:(?:[1-9]|\\*))\t(in|out|inout)\t([a-z-]+)");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(line, m, kLine)) << line;
    EXPECT_TRUE(kinds.count(m[4])) << line;
    // Command and place together form the key, so one option cannot be declared twice for a
    // command, even with another direction or kind.
    EXPECT_TRUE(seen.insert(m[1].str() + " " + m[2].str()).second) << "twice: " << line;
  }
  // A sample, not the full list: further lines in the output do not fail the test.
  const char* const expected[] = {
      "menu\t--keys\tin\tkeys",
      "menu\t--screen\tout\tscreen",
      "menu\t--socket\tinout\tsocket",
      "read\toperand:1\tout\timage",
      "read\t--into\tinout\tboard-image",
      "read\t--log\tout\tlog",
      "read\t--map\tout\tmap-folder",
      "program\toperand:1\tin\timage",
      "program\t--serial-file\tinout\tserial-file",
      "program\t--socket\tinout\tsocket",
      "program\t--fixture\tout\tfixture",
      "verify\t--trace\tout\ttrace",
      "list\t--printer\tout\tprinter-file",
      "checksum\toperand:1\tin\timage",
      "convert\toperand:1\tin\timage",
      "convert\toperand:2\tout\timage",
      "report\toperand:*\tin\tlog",
      "report\t--chart\tout\tchart",
  };
  const std::vector<std::string> lines = lines_of(io);
  for (const char* line : expected)
    EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
  // A command that takes no card has no socket; one that drives none writes no fixture.
  for (const char* absent : {"convert\t--socket", "report\t--log", "checksum\t--socket", "types\t"})
    EXPECT_EQ(io.find(absent), std::string::npos) << absent;
}

TEST(HelpIo, NamesOnlyOptionsTheCommandTakes) {
  for (const std::string& line : lines_of(io_text(command_table()))) {
    const std::string command = line.substr(0, line.find('\t'));
    // The second field, between the first two tabs. In "read\t--log\tout\tlog" the command has 4
    // characters and the second tab is at 10, so 5 characters from position 5 give "--log".
    const std::string where =
        line.substr(command.size() + 1, line.find('\t', command.size() + 1) - command.size() - 1);
    if (where.rfind("--", 0) == 0) {
      EXPECT_TRUE(takes(command, where)) << line;
    }
  }
}

// The check of the run's files (distinct_files.h) finds every file the table declares, by the
// name it was given, for the use declared.
TEST(HelpIo, EveryFileTheTableDeclaresIsChecked) {
  for (const std::string& line : lines_of(io_text(command_table()))) {
    std::istringstream fields(line);
    std::string command, where, use, kind;
    std::getline(fields, command, '\t');
    std::getline(fields, where, '\t');
    std::getline(fields, use, '\t');
    std::getline(fields, kind, '\t');
    if (kind == "map-folder") continue;  // a directory, checked against the files on its own
    std::vector<std::string> args;
    if (command != kMenuName) args.push_back(command);
    if (where.rfind("--", 0) == 0) {
      args.insert(args.end(), {where, "named.file"});
    } else {
      // Both operands get the same name, so the search below finds it whichever operand the line
      // declares.
      args.insert(args.end(), {"named.file", "named.file"});  // operand 1, 2 or all
    }
    // The extra file has a name of its own, so it cannot pass for the one being looked for.
    if (where == "--screen") args.insert(args.end(), {"--keys", "keys"});
    if (where == "--serial-file") args.insert(args.end(), {"--serial", "0:2:1"});
    // An option's line gives no operands and no type, yet the parse is expected to succeed with
    // --help present.
    args.emplace_back("--help");
    Options o;
    std::string error;
    ASSERT_TRUE(parse_options(args, command_table(), o, error)) << line << ": " << error;
    const std::vector<RunFile> files = run_files(o);
    // Name and use must match in the same entry: a file found under the right name but declared
    // "in" where the table says "inout" does not count.
    const bool found = std::any_of(files.begin(), files.end(), [&](const RunFile& f) {
      return f.name == "named.file" && (f.use == FileUse::kIn    ? "in"
                                        : f.use == FileUse::kOut ? "out"
                                                                 : "inout") == use;
    });
    EXPECT_TRUE(found) << line;
  }
}

}  // namespace
}  // namespace eprom
