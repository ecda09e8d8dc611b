/*
 * Checks, against literal expected values, the translations between the outside world and the PC
 * program: key scripts to key codes, screen memory to a text dump, command-line words to options,
 * and PC colours and curses keys to and from the terminal's. Good scripts go through one helper
 * that reports a parse error, while the refusal tests call the parser directly to look at its
 * message. Only the dump test needs a machine, which it builds, puts in text mode and fills cell
 * by cell before dumping.
 */
#include <curses.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "common/console.h"
#include "harness.h"
#include "host/launch/command_table.h"
#include "host/options/options.h"
#include "host/script/pc_keys.h"
#include "host/script/script_keyboard.h"
#include "host/terminal/terminal_keys.h"
#include "host/terminal/terminal_style.h"
#include "platform/dos_console.h"

namespace eprom::testing {
namespace {

// A refused script is recorded as a failure and yields an empty list, so the caller's comparison
// still runs.
std::vector<KeyPress> parse(std::string_view text) {
  const Result<std::vector<KeyPress>> keys = parse_key_script(text);
  EXPECT_TRUE(keys.ok()) << keys.error();
  return keys.value_or({});
}

// Each pair is the character, then the scan code; keys without a character have 0 first. Shift
// changes only the character: a is 61 1E and A is 41 1E. Since "<" opens a name, a literal one is
// spelled <lt>. The final newline adds no key, which leaves 14.
TEST(KeyScript, GivesTheBiosCodesOfEachKey) {
  EXPECT_EQ(parse("<Up><Enter><Esc>a<PgUp><Del>A <lt>1<F1><F10><Tab><Backspace>\n"),
            (std::vector<KeyPress>{{0x00, 0x48},
                                   {0x0D, 0x1C},
                                   {0x1B, 0x01},
                                   {0x61, 0x1E},
                                   {0x00, 0x49},
                                   {0x00, 0x53},
                                   {0x41, 0x1E},
                                   {0x20, 0x39},
                                   {0x3C, 0x33},
                                   {0x31, 0x02},
                                   {0x00, 0x3B},
                                   {0x00, 0x44},
                                   {0x09, 0x0F},
                                   {0x08, 0x0E}}));
}

// With Alt the character is 0 and the scan code alone tells the keys apart. The digits run from
// 0x78 for 1 to 0x81 for 0, which comes after 9; F1 to F10 run from 0x68 to 0x71.
TEST(KeyScript, NamesTheAltKeysByTheirBiosCodes) {
  EXPECT_EQ(parse("<Alt-Q><Alt-x><Alt-M><Alt-1><Alt-0><Alt-=><Alt-F1><Alt-F10>"),
            (std::vector<KeyPress>{{0x00, 0x10},
                                   {0x00, 0x2D},
                                   {0x00, 0x32},
                                   {0x00, 0x78},
                                   {0x00, 0x81},
                                   {0x00, 0x83},
                                   {0x00, 0x68},
                                   {0x00, 0x71}}));
}

TEST(KeyScript, SkipsNewlinesOfEitherKind) { EXPECT_EQ(parse("a\nb\r\nc"), parse("abc")); }

TEST(KeyScript, RefusesUnknownNamesNamingThem) {
  // Near misses of good names: case counts in <enter>, F stops at 10 and takes no leading zero or
  // trailing letter, and Alt needs exactly one key it has a code for.
  for (const char* bad : {"<Foo>", "<F11>", "<F01>", "<F1x>", "<enter>", "<Up", "<>", "<Alt-,>",
                          "<Alt->", "<Alt-QQ>", "<Alt-F11>", "<Alt-Up>"}) {
    const auto keys = parse_key_script(bad);
    EXPECT_FALSE(keys.ok()) << bad;
    EXPECT_FALSE(keys.error().empty()) << bad;
  }
  const std::string error = parse_key_script("ab<Foo>").error();
  EXPECT_NE(error.find("<Foo>"), std::string::npos) << error;
}

TEST(KeyScript, ShowsABadNameWithItsControlBytesEscapedAndItsLine) {
  struct Case {
    std::string script;
    std::string says;
  };
  // The backslash is escaped too, so an escape in the message can't be confused with typed text.
  // In the third script a newline ends the search for ">", although one follows on the next line.
  // A long name is cut after 40 characters.
  for (const Case& c :
       {Case{"ab\n<Do\x1B[2Jwn>", "line 2: unknown key name <Do\\x1B[2Jwn>"},
        Case{"<\x07\x9B\\>", "line 1: unknown key name <\\x07\\x9B\\x5C>"},
        Case{"x\n\ny<Down\n>", "line 3: \"<\" without a closing \">\""},
        Case{"<" + std::string(100, 'a') + ">", "<" + std::string(40, 'a') + "...>"}}) {
    const auto keys = parse_key_script(c.script);
    EXPECT_FALSE(keys.ok());
    const std::string& error = keys.error();
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_TRUE(std::none_of(error.begin(), error.end(), [](char ch) {
      return static_cast<unsigned char>(ch) < 0x20 || static_cast<unsigned char>(ch) > 0x7E;
    })) << "nothing a terminal would act on";
  }
}

// The parse looks at each byte once: a line of 400,000 named keys takes as long per key as a
// short one (bench/script_bench.cpp measures it).
TEST(KeyScript, ALongLineOfNamedKeysIsTakenWhole) {
  std::string script;
  for (int i = 0; i < 400000; ++i) script += "<Down>";
  script += "q";
  const std::vector<KeyPress> keys = parse(script);
  // Asserted, because the indexing below needs the full length: the last <Down> is at 399999 and q
  // at 400000.
  ASSERT_EQ(keys.size(), 400001u);
  EXPECT_EQ(keys[399999], kKeyDown);
  EXPECT_EQ(keys.back(), key_for_char('q'));
}

TEST(ScreenDump, WritesCharactersAttributesAndTheCursor) {
  Rig rig;
  // The mode is set before the cells are written; the fifth cell, left alone, must then show as a
  // space with attribute 07.
  bios_set_mode(rig.pc.video, 3);
  rig.pc.video.put(0, 0, 0x00, 0x4F);
  rig.pc.video.put(0, 1, 0x07, 0x00);
  rig.pc.video.put(0, 2, 0xB3, 0x1E);
  rig.pc.video.put(0, 3, 'A', 0x07);
  NO_CUR(rig.pc);
  const std::string dump = rig.screen();
  EXPECT_EQ(dump.substr(0, 5), " ..A ");
  const std::size_t attrs = dump.find("\nattributes\n");
  ASSERT_NE(attrs, std::string::npos);
  // 25 rows of 80 characters and a newline make 2025 characters; the heading's leading newline is
  // the last of them, at 2024.
  EXPECT_EQ(attrs, 25u * 81 - 1);
  // The heading is 12 characters long with its newlines, and each cell then takes two hex digits.
  EXPECT_EQ(dump.substr(attrs + 12, 10), "4F001E0707");
  EXPECT_EQ(dump.substr(dump.size() - 13), "\ncursor 78 0\n");
}

TEST(Options, AcceptsEveryOptionInBothSpellings) {
  Options o;
  std::string error;
  // Only the first "=" ends an option's name: --card=devport=/tmp/p leaves devport=/tmp/p, which
  // gives both the card and its path.
  ASSERT_TRUE(parse_options(
      {"--keys", "k", "--screen=s", "--trace", "t", "--realtime", "--chip", "27512", "--socket",
       "x.bin", "--fixture=f", "--printer", "|lp", "--card=devport=/tmp/p"},
      command_table(), o, error))
      << error;
  EXPECT_EQ(*o.keys, "k");
  EXPECT_EQ(*o.screen, "s");
  EXPECT_EQ(*o.trace, "t");
  EXPECT_TRUE(o.realtime);
  EXPECT_EQ(o.chip, "27512");
  EXPECT_EQ(*o.printer, "|lp");
  EXPECT_EQ(o.card, CardKind::kDevPort);
  EXPECT_EQ(o.devport_path, "/tmp/p");
}

TEST(Options, RefusesBadOptionsAndValuesWithOneLine) {
  // --screen has a good value here but is refused on its own; the test above takes it together
  // with --keys.
  const std::vector<std::vector<std::string>> bad = {
      {"--bogus"}, {"--keys"}, {"--card", "isa"}, {"--screen", "s"}, {"--keys="}, {"-x"}};
  for (const auto& args : bad) {
    Options o;
    std::string error;
    EXPECT_FALSE(parse_options(args, command_table(), o, error)) << args[0];
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(error.find('\n'), std::string::npos);
  }
}

TEST(TerminalStyle, MapsPcColoursToTheTerminalsAtEachDepth) {
  // PC colours have blue in bit 0 and red in bit 2, ANSI the reverse, so those two bits swap while
  // green and brightness stay: 6 (0110) becomes 3 (0011), and 9 (1001) becomes 12 (1100).
  EXPECT_EQ(ansi_colour(1), 4) << "PC blue is ANSI 4";
  EXPECT_EQ(ansi_colour(4), 1) << "PC red is ANSI 1";
  EXPECT_EQ(ansi_colour(6), 3);
  EXPECT_EQ(ansi_colour(0x09), 12) << "light blue";
  EXPECT_EQ(ansi_colour(0x0E), 11) << "yellow";

  // 0x4F is foreground 15 on background 4. With eight colours the foreground drops to 7 and bold
  // stands in for the lost brightness.
  const CellStyle bar16 = cell_style(ColourDepth::kSixteen, 0x4F);
  EXPECT_FALSE(bar16.bold);
  EXPECT_EQ(bar16.pair, colour_pair(ColourDepth::kSixteen, 15, 4));
  const CellStyle bar8 = cell_style(ColourDepth::kEight, 0x4F);
  EXPECT_TRUE(bar8.bold) << "bright white becomes bold white";
  EXPECT_EQ(bar8.pair, colour_pair(ColourDepth::kEight, 7, 4));
  EXPECT_TRUE(cell_style(ColourDepth::kNone, 0x4F).reverse) << "the bar in reverse video";
  EXPECT_FALSE(cell_style(ColourDepth::kNone, 0x02).reverse);
  EXPECT_TRUE(cell_style(ColourDepth::kNone, 0x0C).bold);
  EXPECT_EQ(cell_style(ColourDepth::kSixteen, 0xCF).pair,
            cell_style(ColourDepth::kSixteen, 0x4F).pair)
      << "the blink bit is not a background colour";
  // Every pair fits a terminal of 64 (or, with 16 colours, 128) pairs, and none is pair 0.
  for (const ColourDepth depth : {ColourDepth::kEight, ColourDepth::kSixteen}) {
    std::set<short> pairs;
    for (int a = 0; a < 0x80; ++a) {
      const short pair = cell_style(depth, static_cast<uint8_t>(a)).pair;
      EXPECT_GT(pair, 0);
      EXPECT_LT(pair, pairs_needed(depth));
      pairs.insert(pair);
    }
    // The pairs lie between 1 and pairs_needed - 1, so a set of this size means that each number
    // in that range is used.
    EXPECT_EQ(static_cast<int>(pairs.size()), pairs_needed(depth) - 1);
  }
}

TEST(TerminalKeys, TurnIntoPcCodes) {
  // The flag says whether the number is a curses key code or a character; the two ranges overlap,
  // so the number alone would not do.
  EXPECT_EQ(pc_key(true, KEY_UP), kKeyUp);
  EXPECT_EQ(pc_key(true, KEY_F(10)), function_key(10));
  EXPECT_EQ(pc_key(true, KEY_DC), kKeyDel);
  EXPECT_EQ(pc_key(true, KEY_PPAGE), kKeyPgUp);
  EXPECT_EQ(pc_key(false, '\r'), kKeyEnter);
  EXPECT_EQ(pc_key(false, 0x7F), kKeyBackspace);
  EXPECT_EQ(pc_key(false, 0x1B), kKeyEsc);
  EXPECT_EQ(pc_key(false, 'M'), (KeyPress{'M', 0x32}));
  EXPECT_EQ(pc_key(false, 0xE9), (KeyPress{0x82, 0x00})) << "é typed in UTF-8 is CP437 0x82";
  EXPECT_FALSE(pc_key(true, KEY_MOUSE).has_value());
  // A character that CP437 lacks gives no key at all, not a substitute.
  EXPECT_FALSE(pc_key(false, 0x4E00).has_value());
}

}  // namespace
}  // namespace eprom::testing
