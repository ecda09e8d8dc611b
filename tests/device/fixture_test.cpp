// The MC68701 path: the buffer into the fixture's memory, then the operator's three screens.

#include "device/fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "device/programming.h"
#include "sim_rig.h"

namespace eprom::testing {
namespace {

// Checks how BURN_EPROM handles an MC68701: it copies the buffer into the fixture's memory through
// the card's ports, then takes the operator through three screens, each ended by a key. The rig
// selects type '8' and fills the first 0x800 bytes of the buffer with a pattern, which a test may
// alter before the call. The key script decides how far the call gets: with three keys it returns,
// with fewer it stops at a wait and the screen and ports can be examined there. Port 317 stands at
// 18 after the copy and goes to 1C once the second screen is answered.
struct FixtureRig : SimRig {
  FixtureRig() {
    select_type(prog, '8');
    const auto image = pattern(0x800, 9);
    std::copy(image.begin(), image.end(), prog.BUFFER.begin());
  }
};

TEST(Fixture, TheFirstBytesGoOutWithTheStrobeLowAndTheAddressAfterIt) {
  FixtureRig rig;
  // Three easily told values in place of the pattern, so each byte can be picked out in the trace.
  rig.prog.BUFFER[0] = 0x11;
  rig.prog.BUFFER[1] = 0x22;
  rig.prog.BUFFER[2] = 0x33;
  ASSERT_TRUE(rig.call(BURN_EPROM, "abc"));
  const auto trace = rig.trace_from(0);
  // The first five lines are the card reset and the change of port 317 to 02. Then each byte takes
  // the same steps: data on 316, port 315 from 10 to 00, a wait, 315 back to 10, and only then the
  // next address. Moving the address earlier would change it while the strobe is still low.
  EXPECT_EQ(
      std::vector<std::string>(trace.begin(), trace.begin() + 20),
      (std::vector<std::string>{
          "OUT 314 00", "OUT 315 40", "OUT 316 00", "OUT 317 03", "OUT 317 02", "OUT 315 10",  //
          "OUT 316 11", "OUT 315 00", "WAIT 0010",  "OUT 315 10", "OUT 314 01", "OUT 315 10",  //
          "OUT 316 22", "OUT 315 00", "WAIT 0010",  "OUT 315 10", "OUT 314 02", "OUT 315 10",  //
          "OUT 316 33", "OUT 315 00"}));
  EXPECT_EQ(std::count_if(trace.begin(), trace.end(),
                          [](const auto& l) { return l.rfind("IN ", 0) == 0; }),
            0)
      << "nothing is read back";
}

TEST(Fixture, FillsTheFixtureFromTheBufferAndLeavesTheControlPortAt1C) {
  FixtureRig rig;
  ASSERT_TRUE(rig.call(BURN_EPROM, "<Esc><Esc><Esc>")) << "Esc is a key like any other";
  EXPECT_EQ(rig.keyboard.remaining(), 0u);
  // The range is the fixture's whole memory, so this covers its last byte too, not just the start
  // of the buffer.
  EXPECT_TRUE(
      std::equal(rig.card.fixture().begin(), rig.card.fixture().end(), rig.prog.BUFFER.begin()));
  const auto trace = rig.trace_from(0);
  // The address returns to 0 before port 317 changes. The 18 is written ahead of the first screen,
  // the 1C after the second key.
  EXPECT_EQ(std::vector<std::string>(trace.end() - 4, trace.end()),
            (std::vector<std::string>{"OUT 314 00", "OUT 315 18", "OUT 317 18", "OUT 317 1C"}));
  for (const auto& l : trace) EXPECT_NE(l.substr(0, 8), "OUT 317 0") << "no reset at the end";
}

TEST(Fixture, AfterAShortLoadOnlyThoseBytesAreTransferred) {
  FixtureRig rig;
  // Set after the rig has filled the buffer, so pattern bytes still lie beyond the first 100; if
  // the copy ran on, they would show up in the fixture.
  rig.prog.P.BUFSIZE = 100;
  ASSERT_TRUE(rig.call(BURN_EPROM, "xyz"));
  const auto& memory = rig.card.fixture();
  EXPECT_TRUE(std::equal(memory.begin(), memory.begin() + 100, rig.prog.BUFFER.begin()));
  EXPECT_TRUE(std::all_of(memory.begin() + 100, memory.end(), [](uint8_t b) { return b == 0xFF; }));
  const auto trace = rig.trace_from(0);
  // One wait goes with each byte, so the count gives the number of bytes sent even where a byte of
  // FF would leave no mark in memory.
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "WAIT 0010"), 100);
}

TEST(Fixture, TheThreeScreensComeOneKeyAtATime) {
  // One rig for each stopping point: no key stops at the first screen, one key at the second. The
  // blank rows 3 and 5 show that the following screen has not been drawn early.
  FixtureRig first;
  EXPECT_FALSE(first.call(BURN_EPROM, ""));
  EXPECT_EQ(first.text(0, 0, 34), "Install external +21 volt supply. ");
  EXPECT_EQ(first.text(1, 0, 51), "Note: Center terminal is positive, outside is gnd. ");
  EXPECT_EQ(first.row(3), std::string(80, ' '));
  EXPECT_EQ(first.card_trace(0).back(), "OUT 317 18");
  FixtureRig second;
  EXPECT_FALSE(second.call(BURN_EPROM, "1"));
  EXPECT_EQ(second.text(3, 0, 35), "Install MC68701 into 40 pin socket ");
  EXPECT_EQ(second.row(5), std::string(80, ' '));
  // While the second screen waits, the port must still be at 18, as the operator is only now
  // putting the part into its socket.
  EXPECT_EQ(second.card_trace(0).back(), "OUT 317 18");
}

TEST(Fixture, TheLastScreenWarnsInTheColoursOfItsRows) {
  FixtureRig rig;
  // Two keys stop the call at the third wait, with all three screens' text still in view.
  EXPECT_FALSE(rig.call(BURN_EPROM, "12"));
  const char* rows[] = {
      "Install external +21 volt supply.",
      "Note: Center terminal is positive, outside is gnd.",
      "",
      "Install MC68701 into 40 pin socket",
      "",
      "Press the RESET button located on back left of programming",
      "fixture.",
      "Once reset has occured one of the three LEDs will turn on.",
      "",
      "GREEN - Passed blank test",
      "AMBER - Passed verify test",
      "RED   - Non-blank or defective",
      "",
      "WARNING: Do not press any key until processor is removed from socket!!!",
      "         Doing so may cause damage to programmer or processor!!!",
  };
  for (int r = 0; r < 15; ++r) {
    std::string expected = rows[r];
    // Padded to the full 80 columns, so stray characters to the right of the text or on the empty
    // rows fail too.
    expected.resize(80, ' ');
    EXPECT_EQ(rig.row(r), expected) << "row " << r;
  }
  for (int c = 0; c < 80; ++c) {
    EXPECT_EQ(rig.attr(9, c), 0x02);
    EXPECT_EQ(rig.attr(10, c), 0x0E);
    EXPECT_EQ(rig.attr(11, c), 0x04);
    // "WARNING: " with its space takes columns 0 to 8, in red (04); the rest of the row is in the
    // normal 07. The three LED rows are coloured over their whole width.
    EXPECT_EQ(rig.attr(13, c), c < 9 ? 0x04 : 0x07) << "column " << c;
    EXPECT_EQ(rig.attr(5, c), 0x07);
  }
  EXPECT_EQ(rig.pc.video.cursor_row, 14) << "no line end after the last row";
}

TEST(Fixture, FromTheMenuTheCardStaysAt1CUntilTheNextOperationResetsIt) {
  FixtureRig rig;
  // 'p' starts programming from the menu and the other three keys answer the screens.
  rig.run("p123");
  auto trace = rig.card_trace(0);
  EXPECT_EQ(trace.back(), "OUT 317 1C");
  const auto mark = rig.trace_mark();
  // Esc abandons the blank check at its install prompt, so the four reset writes are all the card
  // sees. They are what finally takes port 317 from 1C to 03.
  rig.run("b<Esc>");
  EXPECT_EQ(rig.card_trace(mark),
            (std::vector<std::string>{"OUT 314 00", "OUT 315 40", "OUT 316 00", "OUT 317 03"}));
  EXPECT_EQ(rig.text(2, 23, 7), "MC68701") << "the menu after the fixture names the type";
}

// Each wait takes one whole key: an arrow or a function key passes one screen, never two, so
// the supply (0x1C) goes on only after the operator has answered the second screen.
TEST(Fixture, EachWaitTakesOneWholeKeyAnExtendedOneToo) {
  struct Case {
    const char* keys;
    bool pending_scan;  // DOS still holds the scan code of an earlier extended key
    int screens_passed;
  };
  // The last two cases start with half a key pending. Alone it must pass no screen, and followed
  // by <Down> it must pass one, not two.
  for (const Case& c :
       {Case{"<Down>", false, 1}, Case{"<F1><Up>", false, 2}, Case{"<Down><Left><Right>", false, 3},
        Case{"x<Home>", false, 2}, Case{"", true, 0}, Case{"<Down>", true, 1}}) {
    FixtureRig rig;
    // 0x48 is the scan code of the Up arrow, as DOS would return it on the read after the 0.
    if (c.pending_scan) rig.pc.dos_pending_scan = 0x48;
    const bool returned = rig.call(BURN_EPROM, c.keys);
    EXPECT_EQ(returned, c.screens_passed == 3) << c.keys;
    EXPECT_EQ(rig.keyboard.remaining(), 0u) << c.keys;
    const std::string last = rig.card_trace(0).back();
    // Two screens passed are enough for 1C; the third key only lets the call return.
    EXPECT_EQ(last, c.screens_passed >= 2 ? "OUT 317 1C" : "OUT 317 18") << c.keys;
    const bool second_shown = rig.text(3, 0, 34) == "Install MC68701 into 40 pin socket";
    EXPECT_EQ(second_shown, c.screens_passed >= 1) << c.keys;
    EXPECT_FALSE(rig.pc.dos_pending_scan.has_value()) << c.keys << ": no half key left over";
  }
}

}  // namespace
}  // namespace eprom::testing
