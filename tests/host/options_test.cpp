// The command line: the menu's options and the commands', parsed by getopt_long.

#include "host/options/options.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace eprom {
namespace {

// Splits at whitespace as operator>> does, so runs of spaces count as one and a blank line gives
// no words. There is no quoting: an argument that is empty or holds a space cannot be written this
// way. The program's own name is not in the list.
std::vector<std::string> words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// Gives the parser's message when it refuses the line and "" when it accepts it, so comparing with
// "" is the test for acceptance. The parsed options are thrown away.
std::string refusal(const std::string& line) {
  Options o;
  std::string error;
  return parse_options(words(line), o, error) ? "" : error;
}

// One long line mixes the forms: an option before the command, operands between options, a value
// after a space or after "=", and the short -t and -q.
TEST(Options, CommandsTakeTheirOptionsAnywhereOnTheLine) {
  Options o;
  std::string error;
  ASSERT_TRUE(parse_options(words("--card sim program img.hex -t 27256 --start=0x100 "
                                  "--algorithm Standard --all --no-verify -q --real"),
                            o, error))
      << error;
  EXPECT_EQ(o.job.command, "program");
  EXPECT_EQ(o.job.operands, std::vector<std::string>{"img.hex"});
  EXPECT_EQ(o.job.type, "27256");
  EXPECT_EQ(o.job.start, 0x100);
  EXPECT_TRUE(o.job.standard_algorithm);
  EXPECT_TRUE(o.job.all);
  EXPECT_FALSE(o.job.verify);
  EXPECT_TRUE(o.job.quiet);
  // The line says only --real. getopt_long accepts a prefix while a single option matches it, so a
  // second option starting with "real" would make this line fail.
  EXPECT_TRUE(o.realtime) << "an unambiguous abbreviation";
  EXPECT_FALSE(o.chip_given);

  // A fresh Options for each parse, so no value left from the line before can satisfy a check.
  Options menu;
  ASSERT_TRUE(parse_options(words("--keys k --screen s --chip 27512,pulse=0x200"), menu, error));
  EXPECT_TRUE(menu.job.command.empty());
  // The value keeps its comma and its own "=": the parser hands over the whole word.
  EXPECT_EQ(menu.chip, "27512,pulse=0x200");
  EXPECT_TRUE(menu.chip_given);

  Options sums;
  ASSERT_TRUE(parse_options(words("checksum --format=ihex --offset 0xE000 f.hex"), sums, error));
  EXPECT_EQ(sums.job.format, ImageFormat::kIntel);
  EXPECT_EQ(sums.job.offset, 0xE000u);

  Options report;
  ASSERT_TRUE(parse_options(words("report a.log --chart c.png b.log"), report, error)) << error;
  // The option between the two logs takes c.png as its value; the operands close up around it in
  // their order.
  EXPECT_EQ(report.job.operands, (std::vector<std::string>{"a.log", "b.log"}));
  EXPECT_EQ(report.job.chart, "c.png");
}

TEST(Options, HelpForOneCommandByWordOrOption) {
  const struct {
    const char* line;
    const char* command;  // whose usage is shown; "" for the whole program's
  } cases[] = {
      {"help", ""},
      {"help read", "read"},
      {"program --help", "program"},
      {"-h checksum", "checksum"},
      {"--help", ""},
  };
  // "program --help" passes without the part type and image that the command otherwise needs, and
  // in "-h checksum" the word after -h is the command, not a value of -h.
  for (const auto& c : cases) {
    Options o;
    std::string error;
    // A refused line ends the whole test here, since the fields checked below mean something only
    // after a successful parse.
    ASSERT_TRUE(parse_options(words(c.line), o, error)) << c.line << ": " << error;
    EXPECT_TRUE(o.help) << c.line;
    EXPECT_EQ(o.job.command, c.command) << c.line;
  }
  EXPECT_EQ(refusal("help read verify"), "help takes one command at most");
  EXPECT_EQ(refusal("help bogus"), "unknown command \"bogus\" (try --help)");
}

TEST(Options, RefusalsSayWhatIsWrong) {
  const struct {
    const char* line;
    // Part of the message, enough to tell the refusals apart. It names the long option even where
    // the line has the short one: "read out.bin -t" is answered with --type.
    const char* says;
  } cases[] = {
      {"--realtime=no", "--realtime takes no value"},
      {"blank -t 2764 --all=yes", "--all takes no value"},
      {"--bogus", "unknown option \"--bogus\""},
      {"-x", "unknown option \"-x\""},
      {"--keys", "--keys needs a value"},
      {"read out.bin -t", "--type needs a value"},
      {"--keys=", "--keys needs a value"},
      {"--card isa", "--card takes sim, ports or devport[=PATH]"},
      {"burn -t 2764", "unknown command \"burn\""},
      {"-t 2764", "--type goes with a command"},
      {"read out.bin", "\"read\" needs the part type"},
      {"read -t 2764", "\"read\" needs an image file"},
      {"blank -t 2764 extra", "\"blank\" does not take \"extra\""},
      {"checksum -t 2764 f", "\"checksum\" needs no part type"},
      {"checksum --start 3 f", "--start does not go with \"checksum\""},
      {"program -t 2764 --length 3 f", "--length does not go with \"program\""},
      {"read -t 2764 --length 0 f", "--length takes a count of bytes from 1 to 0x10000"},
      {"read -t 2764 --length 0x10001 f", "--length takes a count of bytes from 1 to 0x10000"},
      {"blank -t 2764 --end 0x10000", "--end takes an address from 0 to 0xFFFF"},
      {"list -t 2764 --length 2 --end 3", "--length and --end both end the range"},
      {"read -t 2764 --keys k out.bin", "--keys is for the menu"},
      {"program -t 2764 --start 0x10000 f", "--start takes an address from 0 to 0xFFFF"},
      {"program -t 2764 --start 12x f", "not \"12x\""},
      {"program -t 2764 --algorithm fast f", "--algorithm takes intelligent or standard"},
      {"verify -t 2764 --format elf f", "--format takes raw, ihex, srec, s19, s28 or s37"},
      {"--screen s", "--screen goes with --keys"},
      {"report", "\"report\" needs a job log"},
      {"report --chart c.png", "\"report\" needs a job log"},
      {"report -t 2764 a.log", "--type does not go with \"report\""},
      {"report --socket s.bin a.log", "--socket does not go with \"report\""},
      {"report -q a.log", "--quiet does not go with \"report\""},
      {"read -t 2764 --chart c.png out.bin", "--chart does not go with \"read\""},
      {"--chart c.png", "--chart goes with a command"},
  };
  // A line that is wrongly accepted fails too: its refusal is "", in which no expected text can be
  // found. The limits are tried just outside the range, such as 0 and 0x10001 for a length of 1 to
  // 0x10000.
  for (const auto& c : cases)
    EXPECT_NE(refusal(c.line).find(c.says), std::string::npos)
        << c.line << " gave: " << refusal(c.line);
  EXPECT_EQ(refusal("--help read"), "") << "help needs no complete command";
}

}  // namespace
}  // namespace eprom
