// Programming on the simulated card: the start address, the pulses and their read-back, the
// failure stop.

#include "device/programming.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "case_names.h"
#include "sim_rig.h"

namespace eprom::testing {
namespace {

// Bit 6 of port 315 is the program pin on the 2764, where it idles high, so a reset writes 40.
const std::vector<std::string> kReset = {"OUT 314 00", "OUT 315 40", "OUT 316 00", "OUT 317 03"};
// On the 27256 and 27512 the same bit is address line A14, so resetting the address clears it and
// port 315 gets 00.
const std::vector<std::string> kReset256 = {"OUT 314 00", "OUT 315 00", "OUT 316 00", "OUT 317 03"};

// The lines from the first write of DATA_OUT_PORT on, up to the closing reset.
std::vector<std::string> byte_lines(const std::vector<std::string>& trace) {
  // The first write to port 316 belongs to the opening reset, so the search runs a second time
  // from the line after it to reach the first data byte. The trace must therefore hold at least
  // one programmed byte and end in a reset.
  auto from = std::find_if(trace.begin(), trace.end(),
                           [](const std::string& l) { return l.rfind("OUT 316 ", 0) == 0; });
  from = std::find_if(from + 1, trace.end(),
                      [](const std::string& l) { return l.rfind("OUT 316 ", 0) == 0; });
  return {from, trace.end() - 4};
}

// Program pulse widths, in order.
std::vector<std::string> pulses(const std::vector<std::string>& trace) {
  std::vector<std::string> out;
  // WAIT 0010 is the settling time before a read-back, not a pulse, and is left out. Dropping the
  // five characters of "WAIT " leaves the width in hex.
  for (const std::string& l : trace)
    if (l.rfind("WAIT ", 0) == 0 && l != "WAIT 0010") out.push_back(l.substr(5));
  return out;
}

TEST(Programming, A2764ByteAt0123GetsOneIntelligentPulseOnTheProgramPin) {
  SimRig rig;
  rig.prog.P.BUFSIZE = 1;
  rig.prog.BUFFER[0] = 0x5A;
  ASSERT_TRUE(rig.call(BURN_EPROM, "0123 "));
  const auto trace = rig.trace_from(0);
  std::vector<std::string> expected = kReset;
  // Address 0x0123 goes out as 23 on port 314 and 41 on port 315: high byte 01 plus the idle
  // program pin, bit 6. The pulse is the stretch in which 315 holds 01. Only after 41 is back does
  // 317=04 allow the read-back, and the address steps to 0x0124 before the reset.
  for (const char* l : {"OUT 317 07", "OUT 314 23", "OUT 315 41",  // start address first
                        "OUT 316 5A", "OUT 317 06", "OUT 315 01", "WAIT 0144", "OUT 315 41",
                        "WAIT 0010", "OUT 317 04", "IN 318 5A", "OUT 314 24", "OUT 315 41"})
    expected.emplace_back(l);
  expected.insert(expected.end(), kReset.begin(), kReset.end());
  EXPECT_EQ(trace, expected);
  EXPECT_EQ(rig.card.contents()[0x0123], 0x5A);
  // ROM still shows 00 although the read-back gave 5A, so the line was last written before that
  // read.
  EXPECT_EQ(rig.text(0, 0, 62), "Programming                     ADDR:  0123   ROM: 00  RAM: 5A");
  EXPECT_EQ(rig.text(1, 0, 31), "CAUTION: Do not remove eprom!! ");
}

// Here the pulse is 317 going from 06 to 07 while port 315 keeps the plain high address byte.
// Pulsing bit 6 as on the 2764 would move A14 and hit another cell: 0x4123 needs 41 on port 315
// throughout.
TEST(Programming, PartsWhosePin27IsA14ArePulsedByChipSelect) {
  struct Case {
    const char* chip;
    char type;
    const char* keys;
    std::vector<std::string> lines;
  };
  for (const Case& c : {
           Case{"27256",
                '5',
                "0123 ",
                {"OUT 314 23", "OUT 315 01", "OUT 316 5A", "OUT 317 06", "WAIT 0144", "OUT 317 07",
                 "WAIT 0010", "OUT 317 04", "IN 318 5A", "OUT 314 24", "OUT 315 01"}},
           Case{"27256A",
                '6',
                "4123 ",
                {"OUT 314 23", "OUT 315 41", "OUT 316 5A", "OUT 317 06", "WAIT 0144", "OUT 317 07",
                 "WAIT 0010", "OUT 317 04", "IN 318 5A", "OUT 314 24", "OUT 315 41"}},
           Case{"27512",
                '7',
                "C123 ",
                {"OUT 314 23", "OUT 315 C1", "OUT 316 5A", "OUT 317 06", "WAIT 0144", "OUT 317 07",
                 "WAIT 0010", "OUT 317 04", "IN 318 5A", "OUT 314 24", "OUT 315 C1"}},
       }) {
    SimRig rig(c.chip);
    // Choosing the type also sets BUFSIZE, so the size of 1 has to be stored afterwards.
    select_type(rig.prog, c.type);
    rig.prog.P.BUFSIZE = 1;
    rig.prog.BUFFER[0] = 0x5A;
    ASSERT_TRUE(rig.call(BURN_EPROM, c.keys));
    const auto trace = rig.trace_from(0);
    EXPECT_EQ(std::vector<std::string>(trace.begin(), trace.begin() + 4), kReset256) << c.chip;
    // Skips the four reset lines and the one control write that follows them; the closing reset is
    // cut off and compared separately.
    EXPECT_EQ(std::vector<std::string>(trace.begin() + 5, trace.end() - 4), c.lines) << c.chip;
    EXPECT_EQ(std::vector<std::string>(trace.end() - 4, trace.end()), kReset256) << c.chip;
  }
}

TEST(Programming, AWhole27512WithDifferentHalvesIsProgrammedAndReadsBackAsTheBuffer) {
  SimRig rig("27512");
  select_type(rig.prog, '7');
  const auto image = pattern(0x10000, 5);
  std::copy(image.begin(), image.end(), rig.prog.BUFFER.begin());
  // Enter keeps the start address at 0 and the space answers the install prompt. After 65536 steps
  // the 16-bit address is back at 0.
  ASSERT_TRUE(rig.call(BURN_EPROM, "<Enter> "));
  EXPECT_EQ(rig.card.contents(), image);
  EXPECT_EQ(pulses(rig.trace_from(0)).size(), 0x10000u) << "one pulse a byte";
  EXPECT_EQ(rig.prog.P.ADDR_CNT, 0);
}

struct AttemptCase {
  const char* name;
  uint8_t algorithm;
  const char* chip;  // the cell at 0 is the one that resists
  // Widths for all three bytes in order, in hex, not just those of the resisting cell.
  std::vector<std::string> pulses;
  bool gives_up;
};

void PrintTo(const AttemptCase& c, std::ostream* os) { *os << c.name; }

class Attempts : public ::testing::TestWithParam<AttemptCase> {};

// Byte 0 resists and the two after it take their first pulse. They show that the width starts
// again at 0144 for a new byte, or, when byte 0 is given up, that nothing more is programmed.
TEST_P(Attempts, PulsesGrowByTheAlgorithmUntilTheByteHoldsOrFifteenHaveFailed) {
  const AttemptCase& c = GetParam();
  SimRig rig(c.chip);
  rig.prog.P.ALG_TYPE = c.algorithm;
  rig.prog.P.BUFSIZE = 3;
  rig.prog.BUFFER[0] = 0x5A;
  rig.prog.BUFFER[1] = 0x3C;
  rig.prog.BUFFER[2] = 0x00;
  // Giving up waits for one more key, which the x supplies.
  ASSERT_TRUE(rig.call(BURN_EPROM, c.gives_up ? "<Enter> x" : "<Enter> "));
  EXPECT_EQ(rig.keyboard.remaining(), 0u);
  const auto trace = rig.trace_from(0);
  EXPECT_EQ(pulses(trace), c.pulses);
  EXPECT_EQ(std::vector<std::string>(trace.end() - 4, trace.end()), kReset);
  const auto& part = rig.card.contents();
  if (c.gives_up) {
    EXPECT_EQ(rig.text(0, 0, 44), "Programming error occurred! Replace Eprom.  ");
    EXPECT_EQ(rig.row(1), std::string(80, ' '));
    EXPECT_EQ(part[1], 0xFF) << "nothing after the failing byte is programmed";
    EXPECT_EQ(part[2], 0xFF);
  } else {
    EXPECT_EQ(part[0], 0x5A);
    EXPECT_EQ(part[1], 0x3C);
    EXPECT_EQ(part[2], 0x00);
    EXPECT_EQ(rig.text(0, 0, 11), "Programming");
  }
}

std::vector<std::string> then(std::vector<std::string> first, std::vector<std::string> more) {
  first.insert(first.end(), more.begin(), more.end());
  return first;
}

// Each width doubles the one before, from 0x0144 to 0x2880. The next doubling gives 0x5100, where
// the width then stays.
const std::vector<std::string> kIntelligentSix = {"0144", "0288", "0510", "0A20", "1440", "2880"};
const std::vector<std::string> kStandard(15, "5100");

// The slow thresholds sit on the edge of a pulse count. Two pulses add up to 0x144 + 0x288 =
// 0x3CC, so 0x3CD needs a third. The six growing pulses total 0x4FBC and eight of 0x5100 add
// 0x28800, making 0x2D7BC: that threshold is met at the fourteenth pulse, and one more unit takes
// the fifteenth, the last allowed.
INSTANTIATE_TEST_SUITE_P(
    Cases, Attempts,
    ::testing::Values(
        AttemptCase{"IntelligentAtTheFirstPulse", 0, "2764", {"0144", "0144", "0144"}, false},
        AttemptCase{"StandardAtTheFirstPulse", 1, "2764", {"5100", "5100", "5100"}, false},
        AttemptCase{"IntelligentThirdPulse",
                    0,
                    "2764,slow=0:0x3CD",
                    {"0144", "0288", "0510", "0144", "0144"},
                    false},
        AttemptCase{"IntelligentGivesUpAfterFifteen", 0, "2764,dead=0",
                    then(kIntelligentSix, std::vector<std::string>(9, "5100")), true},
        AttemptCase{"StandardGivesUpAfterFifteen", 1, "2764,dead=0x0000", kStandard, true},
        AttemptCase{
            "FourteenFailuresThenRight", 0, "2764,slow=0:0x2D7BD",
            then(then(kIntelligentSix, std::vector<std::string>(9, "5100")), {"0144", "0144"}),
            false},
        AttemptCase{
            "RightAtTheFourteenth", 0, "2764,slow=0:0x2D7BC",
            then(then(kIntelligentSix, std::vector<std::string>(8, "5100")), {"0144", "0144"}),
            false},
        AttemptCase{"Standard27256GivesUpAfterFifteen", 1, "27256,dead=0", kStandard, true}),
    [](const auto& info) { return std::string(info.param.name); });

struct EntryCase {
  const char* keys;  // the address entry, then Esc at the install prompt
  uint16_t start;
};
void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.keys; }

class StartAddress : public ::testing::TestWithParam<EntryCase> {};

TEST_P(StartAddress, TakesUpToFourCharactersByTheirHexValue) {
  SimRig rig;
  // A nonzero start shows that a bare Enter keeps the old address instead of clearing it.
  rig.prog.P.START_ADDR = 0x0777;
  ASSERT_TRUE(rig.call(BURN_EPROM, std::string(GetParam().keys) + "<Esc>"));
  EXPECT_EQ(rig.prog.P.START_ADDR, GetParam().start);
  EXPECT_EQ(rig.trace_from(0), kReset) << "Esc at the install prompt";
}

// Digits fill from the left and missing ones count as 0, so 1 gives 0x1000. Other characters are
// not refused; the values fit the low four bits of the ASCII code less 0x30, or less 0x37 from the
// letters up. G is 0x47 - 0x37 = 0x10, giving 0, and z is 0x7A - 0x37 = 0x43, giving 3. A fourth
// character ends the entry without Enter.
INSTANTIATE_TEST_SUITE_P(
    Keys, StartAddress,
    ::testing::Values(EntryCase{"<Enter>", 0x0777}, EntryCase{"1<Enter>", 0x1000},
                      EntryCase{"12<Enter>", 0x1200}, EntryCase{"7FF<Enter>", 0x7FF0},
                      EntryCase{"ABCD", 0xABCD}, EntryCase{"abcd", 0xABCD},
                      EntryCase{"09fE", 0x09FE}, EntryCase{"G<Enter>", 0x0000},
                      EntryCase{"<Backspace><Enter>", 0x8000}, EntryCase{"zz!~", 0x3317}),
    NamedBy<&EntryCase::keys>());

TEST(Programming, TheEntryFieldEchoesWhatIsTyped) {
  SimRig rig;
  // False is the expected result: the script ends while the field still waits for a key, which
  // leaves the half-typed entry on the screen to inspect.
  EXPECT_FALSE(rig.call(BURN_EPROM, "1f"));
  EXPECT_EQ(rig.text(0, 0, 40), "Enter Starting address (0000-FFFF) 1f   ");
  // The prompt takes columns 0 to 34 and the four-character field 35 to 38.
  for (int c = 0; c < 80; ++c)
    EXPECT_EQ(rig.attr(0, c), c < 35 ? 0x02 : c < 39 ? 0x4F : 0x07) << "column " << c;
  EXPECT_EQ(rig.pc.video.cursor_start_line, 7);
  EXPECT_EQ(rig.pc.video.cursor_end_line, 9);
  EXPECT_TRUE(rig.trace_from(0).empty()) << "the card is untouched while the address is typed";
}

// Three digits are the most that can come before Esc, since a fourth would complete the entry.
// What was typed is dropped, and not even a reset reaches the card.
TEST(Programming, EscInTheEntryReturnsWithTheCardAndTheAddressUntouched) {
  for (const char* keys : {"<Esc>", "12<Esc>", "abc<Esc>"}) {
    SimRig rig;
    rig.prog.P.START_ADDR = 0x0777;
    ASSERT_TRUE(rig.call(BURN_EPROM, keys));
    EXPECT_EQ(rig.keyboard.remaining(), 0u);
    EXPECT_EQ(rig.prog.P.START_ADDR, 0x0777) << keys;
    EXPECT_TRUE(rig.trace_from(0).empty()) << keys;
  }
}

TEST(Programming, TheDeviceAddressWrapsFromFFFFTo0000) {
  SimRig rig("27512");
  select_type(rig.prog, '7');
  rig.prog.P.BUFSIZE = 3;
  rig.prog.BUFFER[0] = 0x11;
  rig.prog.BUFFER[1] = 0x22;
  rig.prog.BUFFER[2] = 0x33;
  // The device address wraps while the buffer index runs on from 0 to 2, so the two must be
  // counted separately.
  ASSERT_TRUE(rig.call(BURN_EPROM, "FFFF "));
  EXPECT_EQ(rig.card.contents()[0xFFFF], 0x11);
  EXPECT_EQ(rig.card.contents()[0x0000], 0x22);
  EXPECT_EQ(rig.card.contents()[0x0001], 0x33);
}

TEST(Programming, BeyondThePartTheHighBitsGoOutAsTheyAre) {
  // Nothing holds the start address to the part: a 2764 sees 0x7FF0 as 0x1FF0.
  SimRig rig;
  rig.prog.P.BUFSIZE = 0x20;
  // Each byte equals its buffer index, so a cell of the part tells which byte landed there: index
  // 0x10 goes to 0x7FF0 + 0x10 = 0x8000.
  for (std::size_t i = 0; i < 0x20; ++i) rig.prog.BUFFER[i] = static_cast<uint8_t>(i);
  ASSERT_TRUE(rig.call(BURN_EPROM, "7FF<Enter> "));
  const auto& part = rig.card.contents();
  EXPECT_EQ(part[0x1FF0], 0x00);
  EXPECT_EQ(part[0x1FFF], 0x0F);
  EXPECT_EQ(part[0x0000], 0x10) << "0x8000 reaches the 2764 as 0x0000";
  EXPECT_EQ(part[0x000F], 0x1F);
  const auto lines = byte_lines(rig.trace_from(0));
  EXPECT_EQ(lines[2], "OUT 315 3F") << "bit 6 cleared for the pulse at 0x7FF0";
}

}  // namespace
}  // namespace eprom::testing
