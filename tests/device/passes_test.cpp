// Reading, blank check and verify on the simulated card.

#include "device/passes.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "device/programming.h"
#include "sim_rig.h"

namespace eprom::testing {
namespace {

using Routine = void (*)(Program&);

// Drives the read, blank check and verify passes, and programming in one comparison, on a
// simulated card with scripted keys, and judges them by the card's port trace, the buffer and the
// screen text. A test first sets up the part and the buffer, then calls the routine with its keys,
// and looks at the trace only afterwards. Each read of port 318 takes one byte from the part, so
// their number tells how far a pass ran. The helper here adds the reads that gave FF to those that
// gave another value.
std::size_t count_reads(const std::vector<std::string>& trace) {
  return static_cast<std::size_t>(std::count(trace.begin(), trace.end(), "IN 318 FF") +
                                  std::count_if(trace.begin(), trace.end(), [](const auto& l) {
                                    return l.rfind("IN 318 ", 0) == 0 && l != "IN 318 FF";
                                  }));
}

// The caller must know that the trace holds at least from + n entries; the iterators are not
// checked against its end.
std::vector<std::string> slice(const std::vector<std::string>& v, std::size_t from, std::size_t n) {
  return {v.begin() + static_cast<std::ptrdiff_t>(from),
          v.begin() + static_cast<std::ptrdiff_t>(from + n)};
}

// The port writes that open and close a pass. They are four entries long, which is why the tests
// take the pass's own traffic from index 4 and compare the last four entries with this list.
const std::vector<std::string> kReset = {"OUT 314 00", "OUT 315 40", "OUT 316 00", "OUT 317 03"};

TEST(ReadPass, CopiesThePartIntoTheBufferOneGatedReadPerByte) {
  SimRig rig;
  const auto image = pattern(0x2000);
  rig.insert(image);
  // A filler other than the buffer's initial zero, so that a stray write past the part's 0x2000
  // bytes shows, even one of 00.
  std::fill(rig.prog.BUFFER.begin(), rig.prog.BUFFER.end(), 0xAA);
  ASSERT_TRUE(rig.call(EPROM_BUF, " "));
  EXPECT_TRUE(std::equal(image.begin(), image.end(), rig.prog.BUFFER.begin()));
  EXPECT_TRUE(std::all_of(rig.prog.BUFFER.begin() + 0x2000, rig.prog.BUFFER.end(), [](uint8_t b) {
    return b == 0xAA;
  })) << "nothing past BUFSIZE is written";
  const auto trace = rig.trace_from(0);
  char first[16], second[16];
  std::snprintf(first, sizeof first, "IN 318 %02X", image[0]);
  std::snprintf(second, sizeof second, "IN 318 %02X", image[1]);
  // Two whole bytes and the start of a third. Port 317 goes to 00, the wait passes, the byte is
  // read, and 317 returns to 02 before the address on 314 and 315 moves on, so the address changes
  // only while 317 holds 02.
  EXPECT_EQ(slice(trace, 4, 14),
            (std::vector<std::string>{"OUT 317 02", "OUT 317 00", "WAIT 0010", first, "OUT 317 02",
                                      "OUT 314 01", "OUT 315 40", "OUT 317 00", "WAIT 0010", second,
                                      "OUT 317 02", "OUT 314 02", "OUT 315 40", "OUT 317 00"}));
  EXPECT_EQ(std::vector<std::string>(trace.end() - 4, trace.end()), kReset);
  EXPECT_EQ(count_reads(trace), 0x2000u);
  // The last status line came after the byte at 0x1FFE; the last byte is read after it.
  char status[40];
  std::snprintf(status, sizeof status, "ADDR:  1FFF   ROM: %02X  RAM: 00", image[0x1FFE]);
  EXPECT_EQ(rig.text(0, 0, 13), "Reading EPROM");
  EXPECT_EQ(rig.text(0, 32, 30), status);
  EXPECT_EQ(rig.prog.P.ADDR_CNT, 0);
}

TEST(ReadPass, ReadsBothHalvesOfA27512AndCountsBufsizeZeroAs65536) {
  SimRig rig("27512");
  select_type(rig.prog, '7');
  // The size 0x10000 does not fit in 16 bits and is held as 0. A loop that took this for an empty
  // range would read nothing.
  ASSERT_EQ(rig.prog.P.BUFSIZE, 0);
  const auto image = pattern(0x10000);
  // Guards the test's own data: if these two 16K blocks were equal, a pass that lost address bit
  // 14 would still fill the buffer correctly.
  ASSERT_NE(std::vector<uint8_t>(image.begin(), image.begin() + 0x4000),
            std::vector<uint8_t>(image.begin() + 0x4000, image.begin() + 0x8000));
  rig.insert(image);
  ASSERT_TRUE(rig.call(EPROM_BUF, " "));
  EXPECT_EQ(rig.prog.BUFFER, image);
  EXPECT_EQ(count_reads(rig.trace_from(0)), 0x10000u);
  EXPECT_EQ(rig.text(0, 32, 12), "ADDR:  FFFF ");
}

TEST(BlankCheck, ABlankPartGivesNoMessageAndSetsTheControlPortOnce) {
  SimRig rig;
  ASSERT_TRUE(rig.call(BLANK_TEST, " "));
  const auto trace = rig.trace_from(0);
  // The read pass writes this value for every byte; here it stays set while the address moves. The
  // reset writes 03 to the port and so does not count.
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "OUT 317 00"), 1);
  EXPECT_EQ(slice(trace, 4, 6),
            (std::vector<std::string>{"OUT 317 00", "WAIT 0010", "IN 318 FF", "OUT 314 01",
                                      "OUT 315 40", "WAIT 0010"}));
  EXPECT_EQ(count_reads(trace), 0x2000u);
  EXPECT_EQ(rig.text(0, 0, 62), "Blank Checking                  ADDR:  1FFF   ROM: FF  RAM: 00");
  EXPECT_EQ(rig.row(1), std::string(80, ' '));
}

TEST(Passes, AfterALoadOnlyBufsizeBytesAreHandled) {
  for (Routine pass : {EPROM_BUF, BLANK_TEST, VER_EPROM_BUF}) {
    SimRig rig;
    rig.prog.P.BUFSIZE = 100;
    // No part is inserted, and the rig's own reads as FF throughout. The buffer needs the same
    // bytes, or verify would stop at a mismatch and want a key that the script does not have.
    for (int i = 0; i < 100; ++i) rig.prog.BUFFER[static_cast<std::size_t>(i)] = 0xFF;
    ASSERT_TRUE(rig.call(pass, " "));
    EXPECT_EQ(count_reads(rig.trace_from(0)), 100u);
    // Cell 100 still has its initial 0, while the part would have given FF there.
    EXPECT_EQ(rig.prog.BUFFER[100], 0) << "the read pass stops at BUFSIZE";
  }
}

TEST(Passes, EscAtTheInstallPromptLeavesTheCardIdleAndTheBufferAsItWas) {
  for (Routine pass : {EPROM_BUF, BLANK_TEST, VER_EPROM_BUF}) {
    SimRig rig;
    rig.insert(pattern(0x2000));
    ASSERT_TRUE(rig.call(pass, "<Esc>"));
    // The whole trace is a single reset, so no byte was read and no address set after it.
    EXPECT_EQ(rig.trace_from(0), kReset);
    EXPECT_EQ(rig.prog.P.ESC_FLAG, kEscPressed);
    // The part holds a pattern, so a read that had started would have left bytes other than zero.
    EXPECT_TRUE(std::all_of(rig.prog.BUFFER.begin(), rig.prog.BUFFER.end(),
                            [](uint8_t b) { return b == 0; }));
    EXPECT_EQ(rig.row(0), std::string(80, ' ')) << "no heading";
  }
}

// One blank check or verify of a 2764 with faults in the part, answered key by key.
struct StopCase {
  const char* name;
  Routine pass;
  std::vector<std::pair<uint16_t, uint8_t>> faults;  // cells that differ from the expected byte
  const char* keys;                                  // the install prompt's, then one a stop
  std::size_t reads;                                 // bytes read when the pass ended
  const char* row0;                                  // message and status line at the end
};

// googletest finds this by its argument type and prints the case's name in place of the raw bytes
// of the struct.
void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class MismatchStop : public ::testing::TestWithParam<StopCase> {};

// A stop at an address makes the count of reads that address plus one: a fault at 0x0100 answered
// with x gives 0x101. After a space the pass runs on to the next fault or to the end of the part.
TEST_P(MismatchStop, SpaceGoesOnAndAnyOtherKeyMakesThatByteTheLast) {
  const StopCase& c = GetParam();
  SimRig rig;
  std::vector<uint8_t> image(0x2000, 0xFF);
  // Verify compares the part with the buffer, so both start from the same pattern; the blank check
  // expects FF and leaves the buffer out. The faults go into the part only, after the buffer has
  // its copy.
  if (c.pass == VER_EPROM_BUF) {
    image = pattern(0x2000);
    std::copy(image.begin(), image.end(), rig.prog.BUFFER.begin());
  }
  for (const auto& [address, value] : c.faults) image[address] = value;
  rig.insert(image);
  ASSERT_TRUE(rig.call(c.pass, c.keys)) << "a stop more than the script answers";
  // Together with the call above this fixes the number of stops: the script may neither run out of
  // keys nor have one left over.
  EXPECT_EQ(rig.keyboard.remaining(), 0u) << "a stop fewer than the script answers";
  const auto trace = rig.trace_from(0);
  EXPECT_EQ(count_reads(trace), c.reads);
  EXPECT_EQ(std::vector<std::string>(trace.end() - 4, trace.end()), kReset);
  EXPECT_EQ(rig.text(0, 0, 62), c.row0);
  // The two prompt lines stay on the screen after the pass has ended, so they are there even in
  // the cases that run to the last byte.
  EXPECT_EQ(rig.text(2, 0, 32), "Press space bar to continue.    ");
  EXPECT_EQ(rig.text(3, 0, 33), "Any other key to return to menu. ");
}

// In EachStopShowsItsOwnAddress the first space answers the install prompt, the second goes on
// past 0x0010, and x ends the pass at 0x0500 after 0x501 reads. The case with its fault at 0x01FE
// shows 01FF beside that cell's byte 12, because the status line is written again once the address
// has moved on.
INSTANTIATE_TEST_SUITE_P(
    Cases, MismatchStop,
    ::testing::Values(StopCase{"BlankStopsAtTheFailingByte",
                               BLANK_TEST,
                               {{0x0100, 0x00}},
                               " x",
                               0x101,
                               "Blank test error                ADDR:  0100   ROM: 00  RAM: 00"},
                      StopCase{"BlankGoesOnAfterSpace",
                               BLANK_TEST,
                               {{0x0100, 0x00}},
                               "  ",
                               0x2000,
                               "Blank test error                ADDR:  1FFF   ROM: FF  RAM: 00"},
                      StopCase{"StatusLineStillWrittenBeforeTheEnd",
                               BLANK_TEST,
                               {{0x01FE, 0x12}},
                               " x",
                               0x1FF,
                               "Blank test error                ADDR:  01FF   ROM: 12  RAM: 00"},
                      StopCase{"AStopOnTheLastByteEndsThePassWhateverTheKey",
                               BLANK_TEST,
                               {{0x1FFF, 0x7E}},
                               "  ",
                               0x2000,
                               "Blank test error                ADDR:  1FFF   ROM: 7E  RAM: 00"},
                      StopCase{"EachStopShowsItsOwnAddress",
                               BLANK_TEST,
                               {{0x0010, 0x01}, {0x0500, 0x02}},
                               "  x",
                               0x501,
                               "Blank test error                ADDR:  0500   ROM: 02  RAM: 00"},
                      StopCase{"VerifyShowsTheBufferByte",
                               VER_EPROM_BUF,
                               {{0x0123, 0x00}},
                               " q",
                               0x124,
                               "Verify error occurred           ADDR:  0123   ROM: 00  RAM: 02"},
                      StopCase{"AKeyWithoutCharacterEndsThePass",
                               VER_EPROM_BUF,
                               {{0x0040, 0x00}},
                               " <Down>",
                               0x41,
                               "Verify error occurred           ADDR:  0040   ROM: 00  RAM: C0"},
                      StopCase{"VerifyRunsToTheEndAfterSpaces",
                               VER_EPROM_BUF,
                               {{0x0001, 0x00}, {0x1000, 0x00}},
                               "   ",
                               0x2000,
                               "Verify error occurred           ADDR:  1FFF   ROM: 86  RAM: 86"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Verify, AMatchingPartGivesNoMessage) {
  SimRig rig("27512");
  select_type(rig.prog, '7');
  const auto image = pattern(0x10000, 3);
  rig.insert(image);
  std::copy(image.begin(), image.end(), rig.prog.BUFFER.begin());
  ASSERT_TRUE(rig.call(VER_EPROM_BUF, " "));
  EXPECT_EQ(count_reads(rig.trace_from(0)), 0x10000u);
  EXPECT_EQ(rig.text(0, 0, 12), "Verifying   ");
  // A mismatch would have put the prompt to continue on this row.
  EXPECT_EQ(rig.row(2), std::string(80, ' '));
}

}  // namespace
}  // namespace eprom::testing

namespace eprom::testing {
namespace {

// A shell command's screen is looked at by nobody: its passes draw no status line, and the card
// sees exactly what it sees under the menu.
TEST(Passes, AScreenNobodySeesGetsNoStatusLineAndTheCardTheSameTraffic) {
  const struct {
    const char* what;
    Routine pass;
    const char* keys;
  } cases[] = {{"read", EPROM_BUF, " "},
               {"blank check", BLANK_TEST, " "},
               {"verify", VER_EPROM_BUF, " "},
               {"programming", BURN_EPROM, "0000 "}};
  for (const auto& c : cases) {
    SimRig seen;
    SimRig unseen;
    // The only difference between the two rigs, so any difference in the results comes from it.
    unseen.pc.screen_seen = false;
    for (SimRig* rig : {&seen, &unseen}) {
      select_type(rig->prog, '1');
      const std::vector<uint8_t> image = pattern(0x2000);
      // Programming and the blank check need an erased part, while read and verify get one that
      // holds the buffer's pattern. With these parts no pass meets a mismatch, and the keys in the
      // table are enough.
      rig->insert(c.pass == BURN_EPROM || c.pass == BLANK_TEST ? std::vector<uint8_t>(0x2000, 0xFF)
                                                               : image);
      std::copy(image.begin(), image.end(), rig->prog.BUFFER.begin());
      ASSERT_TRUE(rig->call(c.pass, c.keys)) << c.what;
    }
    EXPECT_EQ(seen.card_trace(0), unseen.card_trace(0)) << c.what;
    EXPECT_EQ(seen.prog.BUFFER, unseen.prog.BUFFER) << c.what;
    // Shows that the pass does draw a status line when the screen is seen; without this, its
    // absence on the other rig would prove nothing.
    EXPECT_NE(seen.row(0).find("ADDR:"), std::string::npos) << c.what;
    EXPECT_EQ(unseen.row(0).find("ADDR:"), std::string::npos) << c.what;
  }
}

}  // namespace
}  // namespace eprom::testing
