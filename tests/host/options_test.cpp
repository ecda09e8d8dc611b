// The command line: the menu's options and the commands', parsed by getopt_long.

#include "host/options/options.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "host/launch/command_table.h"

namespace eprom {
namespace {

// Splits at runs of white space, as operator>> does, with no regard for quotes. A table line
// therefore can't hold an argument that is empty or contains a space, and an empty line gives no
// arguments at all. The program's own name isn't among the words: the first one is already an
// argument.
std::vector<std::string> words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// Gives the parser's error text, or "" when the line is accepted, so one string comparison covers
// both outcomes. The Options are new on each call, so no setting from one line can affect the
// next.
std::string refusal(const std::string& line) {
  Options o;
  std::string error;
  return parse_options(words(line), command_table(), o, error) ? "" : error;
}

// Mixes the forms a value can take: the next word (-t 27256) and after an equals sign
// (--start=0x100). "sim" belongs to --card, which leaves "program" as the first free word and so
// the command; "img.hex", the next free word, is its operand.
TEST(Options, CommandsTakeTheirOptionsAnywhereOnTheLine) {
  Options o;
  std::string error;
  // ASSERT rather than EXPECT, because the fields checked below mean nothing after a failed parse.
  ASSERT_TRUE(parse_options(words("--card sim program img.hex -t 27256 --start=0x100 "
                                  "--algorithm Standard --all --no-verify -q --real"),
                            command_table(), o, error))
      << error;
  EXPECT_EQ(o.job.command, "program");
  EXPECT_EQ(o.job.operands, std::vector<std::string>{"img.hex"});
  EXPECT_EQ(o.job.type, "27256");
  EXPECT_EQ(o.job.start, 0x100);
  // The line says "Standard" with a capital, so this also holds the parser to accepting that
  // spelling.
  EXPECT_TRUE(o.job.standard_algorithm);
  EXPECT_TRUE(o.job.all);
  EXPECT_FALSE(o.job.verify);
  EXPECT_TRUE(o.job.quiet);
  // Contrast "--l" in the refusals below, which fits both --length and --log and is turned down.
  EXPECT_TRUE(o.realtime) << "an unambiguous abbreviation";
  EXPECT_FALSE(o.chip_given);

  // A line with no command word is the menu's. --keys has to be here, since --screen without it is
  // refused.
  Options menu;
  ASSERT_TRUE(parse_options(words("--keys k --screen s --chip 27512,pulse=0x200"), command_table(),
                            menu, error));
  EXPECT_TRUE(menu.job.command.empty());
  // The value is kept whole, with its comma and its own equals sign.
  EXPECT_EQ(menu.chip, "27512,pulse=0x200");
  EXPECT_TRUE(menu.chip_given);

  Options sums;
  ASSERT_TRUE(parse_options(words("checksum --format=ihex --offset 0xE000 f.hex"), command_table(),
                            sums, error));
  EXPECT_EQ(sums.job.format, ImageFormat::kIntel);
  EXPECT_EQ(sums.job.offset, 0xE000u);

  Options report;
  ASSERT_TRUE(
      parse_options(words("report a.log --chart c.png b.log"), command_table(), report, error))
      << error;
  // The free words on both sides of "--chart c.png" are gathered in their order, and the chart's
  // name isn't taken for a log. The extra parentheses keep the comma inside the braces from
  // splitting the macro's arguments.
  EXPECT_EQ(report.job.operands, (std::vector<std::string>{"a.log", "b.log"}));
  EXPECT_EQ(report.job.chart, "c.png");
}

// The word "help" never ends up as the command: "help read" leaves "read", and "help" alone leaves
// an empty name.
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
  for (const auto& c : cases) {
    Options o;
    std::string error;
    ASSERT_TRUE(parse_options(words(c.line), command_table(), o, error)) << c.line << ": " << error;
    EXPECT_TRUE(o.help) << c.line;
    EXPECT_EQ(o.job.command, c.command) << c.line;
  }
  // Asking for help doesn't excuse a bad command name or a second one.
  EXPECT_EQ(refusal("help read verify"), "help takes one command at most");
  EXPECT_EQ(refusal("help bogus"), "unknown command \"bogus\" (try --help)");
}

// Lengths and addresses have different limits: a length counts bytes, so 0x10000 is the largest,
// while the last address is one less, 0xFFFF. Hence 0x10001 is refused as a length, but 0x10000
// already as a start or an end.
TEST(Options, RefusalsSayWhatIsWrong) {
  const struct {
    const char* line;
    // A fragment to be found anywhere in the message, so an entry can pin just the part that
    // matters, such as the suggested name.
    const char* says;
  } cases[] = {
      {"--realtime=no", "--realtime takes no value"},
      {"blank -t 2764 --all=yes", "--all takes no value"},
      {"--bogus", "unknown option \"--bogus\""},
      {"-x", "unknown option \"-x\""},
      // A cluster's unknown letter after a word with a value: the word is not the option.
      {"--chip=2764 -|q read", "unknown option \"-|\""},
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
      // The nearest known names, where a word is a typo away from them.
      {"raed -t 2764 x", "unknown command \"raed\" (did you mean read?)"},
      {"verfy -t 2764 x", "(did you mean verify?)"},
      {"read -t 2764 --algoritm standard x", "(did you mean --algorithm?)"},
      {"read -t 2764 --sokcet s x", "(did you mean --socket?)"},
      {"program -t 2764 --algorithm inteligent f", "(did you mean intelligent?)"},
      {"--card sin", "(did you mean sim?)"},
      {"read -t 2764 --format hx f", "(did you mean hex?)"},
      {"read -t 2764 --format srek f", "(did you mean srec?)"},
      {"read -t 2764 --progress jsno f", "(did you mean json?)"},
      {"read --l", "option \"--l\" is ambiguous: --length, --log"},
      {"read -t 2764 --copies f", "--copies has no way back"},
      {"checksum --copies f", "checksum --copies needs the part the copies fill"},
      {"read -t 2764 --io f", "--io goes with help"},
      {"help read --io", "--io goes with help alone"},
  };
  // An accepted line gives "", in which no fragment can be found, so it fails here too. The second
  // call to refusal runs only when the check fails, to show the actual message.
  for (const auto& c : cases)
    EXPECT_NE(refusal(c.line).find(c.says), std::string::npos)
        << c.line << " gave: " << refusal(c.line);
  // Without --help the same command would be refused for want of a part type.
  EXPECT_EQ(refusal("--help read"), "") << "help needs no complete command";
  // Compared whole, unlike the table's "burn" entry, which would still pass with a suggestion
  // added at the end.
  EXPECT_EQ(refusal("burn -t 2764"), "unknown command \"burn\" (try --help)")
      << "no name is near enough to suggest";
  EXPECT_EQ(refusal("--bogus"), "unknown option \"--bogus\" (try --help)");
}

// Several names may share one format, but "s19" and "s37" each have a value of their own, apart
// from the one "srec" and "motorola" give.
TEST(Options, FormatsByTheirCommonNamesAndVersionByV) {
  const struct {
    const char* name;
    ImageFormat format;
  } cases[] = {
      {"raw", ImageFormat::kRaw},       {"bin", ImageFormat::kRaw},
      {"binary", ImageFormat::kRaw},    {"ihex", ImageFormat::kIntel},
      {"hex", ImageFormat::kIntel},     {"intel", ImageFormat::kIntel},
      {"srec", ImageFormat::kMotorola}, {"motorola", ImageFormat::kMotorola},
      {"s19", ImageFormat::kS19},       {"s37", ImageFormat::kS37},
  };
  for (const auto& c : cases) {
    // New for each name, so a format left from the previous one can't make a check pass.
    Options o;
    std::string error;
    ASSERT_TRUE(parse_options({"convert", "--format", c.name, "a", "b"}, command_table(), o, error))
        << c.name << ": " << error;
    EXPECT_EQ(o.job.format, c.format) << c.name;
  }
  Options o;
  std::string error;
  // Accepted alone, with no command and no other option.
  ASSERT_TRUE(parse_options({"-V"}, command_table(), o, error)) << error;
  EXPECT_TRUE(o.version);
}

}  // namespace
}  // namespace eprom
