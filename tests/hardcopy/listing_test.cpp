/*
 * Checks the printed listing of a chip from the key press to the characters on paper and the port
 * accesses on the card. A ListingRig joins a Rig, a FakeSocket holding known bytes and a
 * PaperPrinter; the script "h " picks the listing and answers its install prompt, and the run ends
 * with 3 once no key is left. The expected paper is built by expected_line and expected_listing or
 * spelled out as literals. P.BUFSIZE sets how many bytes are listed, so several tests shorten it
 * before the run. Parameterized suites cover two chip sizes and printers that refuse at different
 * places in a line.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "case_names.h"
#include "common/eprom_types.h"
#include "fake_socket.h"
#include "harness.h"

namespace eprom::testing {
namespace {

// 4 + 4 + 16 * 3 + 4 + 16 + 2 = 78, which puts the character column of a line at offset 60.
constexpr std::size_t kLine = 78;  // 76 characters and CR LF

// A line as it must reach the paper, built from the layout: address, four blanks, "XX " per
// byte (blanks for missing ones), four blanks, the characters, CR LF.
std::string expected_line(uint16_t address, const std::vector<uint8_t>& bytes) {
  char digits[8];
  std::snprintf(digits, sizeof digits, "%04X", address);
  std::string line = std::string(digits) + "    ";
  for (uint8_t b : bytes) {
    std::snprintf(digits, sizeof digits, "%02X ", b);
    line += digits;
  }
  // Padding keeps the character column in place: a line of 4 bytes gets 12 * 3 = 36 blanks. More
  // than 16 bytes would wrap the unsigned subtraction, so callers pass one line's worth at most.
  line += std::string((16 - bytes.size()) * 3, ' ') + "    ";
  for (uint8_t b : bytes) line += (b >= 0x20 && b <= 0x7D) ? static_cast<char>(b) : '.';
  return line + "\r\n";
}

// Cuts the first `count` bytes, which must not exceed the chip's size, into lines of 16. The min
// shortens the last one: a count of 100 ends with 4 bytes at 0060.
std::string expected_listing(const std::vector<uint8_t>& chip, std::size_t count) {
  std::string paper;
  for (std::size_t at = 0; at < count; at += 16) {
    const auto end = std::min(count, at + 16);
    paper += expected_line(static_cast<uint16_t>(at),
                           std::vector<uint8_t>(chip.begin() + static_cast<long>(at),
                                                chip.begin() + static_cast<long>(end)));
  }
  return paper;
}

// Bytes that differ from their neighbours and from one 256-byte page to the next, so that a
// wrong address shows as a wrong byte.
std::vector<uint8_t> patterned(std::size_t size) {
  std::vector<uint8_t> bytes(size);
  // The page term is needed because 256 * 37 is 0 modulo 256: without it address 0x0100 would hold
  // 5, just like address 0; with it, it holds 16.
  for (std::size_t a = 0; a < size; ++a)
    bytes[a] = static_cast<uint8_t>(a * 37 + (a >> 8) * 11 + 5);
  return bytes;
}

// The four writes that reset the card. `high` is the value on port 315 as two hex digits, which
// depends on the selected part: "40" for the default one, "00" for the 27512.
std::vector<std::string> init_rom_trace(const char* high) {
  return {"OUT 314 00", std::string("OUT 315 ") + high, "OUT 316 00", "OUT 317 03"};
}

// A rig with a 2764-sized part in the socket and paper in the printer.
struct ListingRig {
  // `chip` is declared before `socket`, so it is copied before chip_bytes is moved from. `socket`
  // is also declared after `rig` and so is destroyed while the bus it is attached to still exists.
  // The default mask drops the 0x40 that the program sets in the high address byte: 0x4105 reads
  // chip[0x0105].
  explicit ListingRig(std::vector<uint8_t> chip_bytes, uint16_t mask = 0x1FFF)
      : chip(chip_bytes), socket(rig.bus, std::move(chip_bytes), mask) {
    // This works on a finished rig because its proxy looks the pointer up at each call.
    rig.printer = &printer;
  }
  void select_27512() {
    rig.prog.P.ROM_TYPE = '7';
    rig.prog.P.ROM_SIZE = kSize27512;
    // 0x10000 bytes do not fit in 16 bits; the listing takes 0 as the full size, which WholeChip
    // checks as 4096 lines.
    rig.prog.P.BUFSIZE = 0;
  }
  Rig rig;
  PaperPrinter printer;
  std::vector<uint8_t> chip;
  FakeSocket socket;
};

struct ChipCase {
  const char* name;
  bool is_27512;
  std::size_t bytes;
  uint16_t mask;
  std::size_t lines;
  const char* last_heading;
  const char* high_after_last;  // ADDR_HI_PORT for the address after the last byte
  const char* idle_high;        // ADDR_HI_PORT after the reset
};
// GoogleTest finds this by argument-dependent lookup and prints the name instead of the struct's
// raw bytes.
void PrintTo(const ChipCase& c, std::ostream* os) { *os << c.name; }

class WholeChip : public ::testing::TestWithParam<ChipCase> {};

TEST_P(WholeChip, ListsEveryByteFromAddressZeroSixteenToALine) {
  const ChipCase& c = GetParam();
  ListingRig t(patterned(c.bytes), c.mask);
  if (c.is_27512) t.select_27512();
  const uint16_t bufsize = t.rig.prog.P.BUFSIZE;

  EXPECT_EQ(t.rig.run("h "), 3);

  const std::string& paper = t.printer.paper;
  ASSERT_EQ(paper.size(), c.lines * kLine);
  const std::string expected = expected_listing(t.chip, c.bytes);
  // Going line by line names the first wrong line instead of dumping the whole paper. The length
  // is asserted beforehand because substr throws when its offset lies past the end.
  for (std::size_t n = 0; n < c.lines; ++n) {
    ASSERT_EQ(paper.substr(n * kLine, kLine), expected.substr(n * kLine, kLine)) << "line " << n;
  }
  EXPECT_EQ(paper.substr(paper.size() - kLine, 4), c.last_heading);
  EXPECT_EQ(paper.substr(paper.size() - 2), "\r\n");

  // The next address goes out after the last byte (wrapped on the 27512), then the reset.
  const auto tail = t.rig.trace_from(t.rig.trace_mark() - 6);
  // After the 2764's last byte, 0x1FFF, comes 0x2000: low byte 00, high byte 0x20 | 0x40 = 60.
  std::vector<std::string> expected_tail{"OUT 314 00", std::string("OUT 315 ") + c.high_after_last};
  for (const auto& line : init_rom_trace(c.idle_high)) expected_tail.push_back(line);
  EXPECT_EQ(tail, expected_tail);

  EXPECT_EQ(t.rig.prog.P.ADDR_CNT, 0);
  EXPECT_EQ(t.rig.prog.P.BUFSIZE, bufsize);
  EXPECT_TRUE(std::all_of(t.rig.prog.BUFFER.begin(), t.rig.prog.BUFFER.end(), [](uint8_t b) {
    return b == 0;
  })) << "the listing reads the chip, not the buffer";
  EXPECT_NE(t.rig.row(0).find("EPROM PROGRAMMER"), std::string::npos) << "back at the menu";
}

INSTANTIATE_TEST_SUITE_P(
    Types, WholeChip,
    ::testing::Values(ChipCase{"c2764", false, 0x2000, 0x1FFF, 512, "1FF0", "60", "40"},
                      ChipCase{"c27512", true, 0x10000, 0xFFFF, 4096, "FFF0", "00", "00"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Listing, TheLineOfBytes41To50IsExactlyTheseSeventyEightBytes) {
  std::vector<uint8_t> chip(0x2000, 0xFF);
  for (int i = 0; i < 16; ++i) chip[static_cast<std::size_t>(i)] = static_cast<uint8_t>(0x41 + i);
  ListingRig t(chip);
  t.rig.prog.P.BUFSIZE = 16;
  t.rig.run("h ");
  const std::string line =
      "0000    41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50     ABCDEFGHIJKLMNOP\r\n";
  ASSERT_EQ(line.size(), 78u);
  EXPECT_EQ(t.printer.paper, line);
}

TEST(Listing, CharacterColumnShowsOnlyBlankToBraceAsThemselves) {
  std::vector<uint8_t> chip(0x2000, 0xFF);
  for (int v = 0; v < 256; ++v) chip[static_cast<std::size_t>(v)] = static_cast<uint8_t>(v);
  ListingRig t(chip);
  t.rig.prog.P.BUFSIZE = 256;
  t.rig.run("h ");
  const std::string& paper = t.printer.paper;
  ASSERT_EQ(paper.size(), 16 * kLine);
  // Byte v sits at address v, so its character is in line v / 16 at column 60 + v % 16: 0x41 is
  // found at 4 * 78 + 60 + 1 = 373.
  auto shown = [&](int v) { return paper[static_cast<std::size_t>(v / 16) * kLine + 60 + v % 16]; };

  const struct {
    int byte;
    char shown;
  } cases[] = {{0x0D, '.'}, {0x0A, '.'}, {0x00, '.'}, {0x1F, '.'}, {0x7E, '.'}, {0x7F, '.'},
               {0x80, '.'}, {0xFF, '.'}, {0x20, ' '}, {0x21, '!'}, {0x41, 'A'}, {0x7D, '}'}};
  for (const auto& c : cases) EXPECT_EQ(shown(c.byte), c.shown) << "byte " << c.byte;
  for (int v = 0x80; v <= 0xFF; ++v) EXPECT_EQ(shown(v), '.') << "byte " << v;

  // CR and LF among the data are digits and dots; only the line ends reach the paper as such.
  EXPECT_EQ(std::count(paper.begin(), paper.end(), '\r'), 16);
  EXPECT_EQ(std::count(paper.begin(), paper.end(), '\n'), 16);
  EXPECT_EQ(paper.substr(8 + 3 * 0x0D, 3), "0D ");
}

TEST(Listing, AShortLastLineKeepsTheCharacterColumnAndEndsWithCrLf) {
  std::vector<uint8_t> chip(0x2000);
  for (std::size_t i = 0; i < chip.size(); ++i) chip[i] = static_cast<uint8_t>('A' + i % 26);
  ListingRig t(chip);
  // 100 bytes make six full lines and four bytes over. Address 96 = 0x60 holds 'A' + 96 % 26 =
  // 'S', followed by T, U and V.
  t.rig.prog.P.BUFSIZE = 100;
  t.rig.run("h ");
  const std::string& paper = t.printer.paper;
  const std::string last = "0060    53 54 55 56 " + std::string(36, ' ') + "    STUV\r\n";
  ASSERT_EQ(paper.size(), 6 * kLine + last.size());
  EXPECT_EQ(paper.substr(6 * kLine), last);
  EXPECT_EQ(paper.substr(6 * kLine + 60, 4), "STUV");
  EXPECT_EQ(paper.substr(0, 6 * kLine), expected_listing(chip, 96));
}

TEST(Listing, ReadsEachByteOnceWithTheOutputsOnThroughout) {
  std::vector<uint8_t> chip = patterned(0x2000);
  ListingRig t(chip);
  t.rig.prog.P.BUFSIZE = 100;
  const auto mark = t.rig.trace_mark();
  t.rig.run("h ");

  // The reset already puts address 0 on the ports, so the first read needs no address write before
  // it, only the control write that turns the outputs on.
  std::vector<std::string> expected = init_rom_trace("40");
  expected.push_back("OUT 317 00");
  char line[16];
  // Each byte takes a wait, a read and two writes with the address of the next byte; after byte 99
  // these are 64 and 40. Since the whole trace is compared, an extra OUT 317 between the reads
  // would fail the test.
  for (int a = 0; a < 100; ++a) {
    expected.push_back("WAIT 0010");
    std::snprintf(line, sizeof line, "IN 318 %02X", chip[static_cast<std::size_t>(a)]);
    expected.push_back(line);
    std::snprintf(line, sizeof line, "OUT 314 %02X", (a + 1) & 0xFF);
    expected.push_back(line);
    std::snprintf(line, sizeof line, "OUT 315 %02X", ((a + 1) >> 8) | 0x40);
    expected.push_back(line);
  }
  for (const auto& l : init_rom_trace("40")) expected.push_back(l);
  EXPECT_EQ(t.rig.trace_from(mark), expected);
}

TEST(Listing, SaysSoOnTheScreenWhilePrinting) {
  ListingRig t(patterned(0x2000));
  t.rig.prog.P.BUFSIZE = 16;
  std::string row0, row1;
  int attr = -1, cursor_row = -1;
  // The hook runs inside print_char before the first character is kept, so it catches the screen
  // in the middle of the listing; by the end of the run the menu has replaced it. If it never ran,
  // the empty rows and the -1 values would fail the checks.
  t.printer.on_first = [&] {
    row0 = t.rig.row(0);
    row1 = t.rig.row(1);
    attr = t.rig.attr(0, 0);
    cursor_row = t.rig.pc.video.cursor_row;
  };
  t.rig.run("h ");
  EXPECT_EQ(row0, "Printing contents of ROM" + std::string(56, ' '));
  EXPECT_EQ(row1, std::string(80, ' '));
  EXPECT_EQ(attr, 0x07);
  EXPECT_EQ(cursor_row, 78) << "the cursor is off the screen";
}

TEST(Listing, EscAtTheInstallPromptPrintsNothingAndLeavesTheCardIdle) {
  ListingRig t(patterned(0x2000));
  const auto mark = t.rig.trace_mark();
  EXPECT_EQ(t.rig.run("h<Esc>"), 3);
  EXPECT_EQ(t.printer.paper, "");
  // Just the reset appears, with no OUT 317 00 and no IN 318: the outputs were not turned on for a
  // listing that was called off.
  EXPECT_EQ(t.rig.trace_from(mark), init_rom_trace("40"));
  EXPECT_NE(t.rig.row(0).find("EPROM PROGRAMMER"), std::string::npos);
}

// `offered` counts refused characters too, since PaperPrinter keeps them. The heading and the
// character column go untested, so a refusal there shows up later: with 60 accepted, the 61st is
// refused but the listing stops at the CR, the 77th.
struct RefusalCase {
  std::size_t accepted;  // characters the printer takes before it refuses
  uint8_t answer;
  std::size_t offered;  // characters that reach the printer before the listing stops
  long reads;           // bytes read from the chip by then
};
void PrintTo(const RefusalCase& c, std::ostream* os) {
  *os << "refused after " << c.accepted << " characters, answer " << std::hex << int{c.answer};
}

class Refusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(Refusal, StopsAtTheNextTestedCharacterWithPrinterNotOnLine) {
  const RefusalCase& c = GetParam();
  ListingRig t(patterned(0x2000));
  t.printer.accepted = c.accepted;
  t.printer.answer = c.answer;
  EXPECT_EQ(t.rig.run("h "), 3) << "waits for a key";
  EXPECT_EQ(t.printer.paper, expected_listing(t.chip, 0x2000).substr(0, c.offered));
  EXPECT_EQ(t.rig.row(0), "Printer not on line" + std::string(61, ' '));
  EXPECT_EQ(t.rig.pc.video.cursor_row, 78);
  const auto trace = t.rig.trace_from(0);
  EXPECT_EQ(std::count_if(trace.begin(), trace.end(),
                          [](const std::string& l) { return l.rfind("IN 318", 0) == 0; }),
            c.reads)
      << "no byte is read after the refusal";
  // Searching from the back gives the latest control write. 00 is the one that began the listing;
  // a reset would have left 03.
  const auto last_control = std::find_if(trace.rbegin(), trace.rend(), [](const std::string& l) {
    return l.rfind("OUT 317", 0) == 0;
  });
  ASSERT_NE(last_control, trace.rend());
  EXPECT_EQ(*last_control, "OUT 317 00") << "the card is reset after the key, not before it";
}

INSTANTIATE_TEST_SUITE_P(
    Answers, Refusal,
    ::testing::Values(
        // Not exactly 0x10: the heading's eight characters go untested, the first digit fails.
        RefusalCase{0, 0x90, 9, 1}, RefusalCase{0, 0xD0, 9, 1}, RefusalCase{0, 0x18, 9, 1},
        RefusalCase{0, 0x11, 9, 1}, RefusalCase{0, 0x00, 9, 1},
        RefusalCase{5, 0x08, 9, 1},      // refused in the heading: noticed at the digit
        RefusalCase{9, 0x08, 10, 1},     // the low digit
        RefusalCase{10, 0x08, 11, 1},    // the blank after the pair
        RefusalCase{60, 0x08, 77, 16},   // in the character column: noticed at the CR
        RefusalCase{76, 0x08, 77, 16},   // the CR
        RefusalCase{77, 0x08, 78, 16},   // the LF
        RefusalCase{78, 0x08, 87, 17}),  // the next line's first digit
    [](const auto& info) {
      // GoogleTest requires unique names and five cases share accepted == 0, so the index tells
      // them apart: refused_after_0_0 to refused_after_0_4.
      return "refused_after_" + std::to_string(info.param.accepted) + "_" +
             std::to_string(info.index);
    });

TEST(Listing, AfterPrinterNotOnLineAnyKeyResetsTheCardAndReturnsToTheMenu) {
  ListingRig t(patterned(0x2000));
  t.printer.answer = 0x90;
  t.printer.accepted = 0;
  // The blank answers the install prompt and the z answers the message, which lets the program go
  // on to the reset that Refusal, with no key left, does not reach.
  EXPECT_EQ(t.rig.run("h z"), 3);
  EXPECT_EQ(t.rig.beeps(), 0) << "the z went to the message, not to the menu";
  EXPECT_EQ(t.printer.paper.size(), 9u);
  EXPECT_EQ(t.rig.trace_from(t.rig.trace_mark() - 4), init_rom_trace("40"));
  EXPECT_NE(t.rig.row(0).find("EPROM PROGRAMMER"), std::string::npos);
}

}  // namespace
}  // namespace eprom::testing
