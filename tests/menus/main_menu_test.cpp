/*
 * Feeds scripted keys to the program and checks the main menu by its effects: the drawn cells, the
 * bar and cursor, the message row, the beeps and the exit status. A test builds a fresh Rig for
 * each script, so no state passes from one script to the next. The menu's entries stand on rows 5
 * to 18, and the bar is a single coloured cell in column 4. A run whose keys end while the menu
 * waits gives status 3, and quitting gives 0.
 */
#include "menus/main_menu.h"

#include <gtest/gtest.h>

#include "case_names.h"
#include "common/console.h"
#include "common/operation.h"
#include "golden.h"
#include "harness.h"

namespace eprom::testing {
namespace {

TEST(MainMenu, FirstScreenMatchesTheGoldenScreenCellForCell) {
  Rig rig;
  EXPECT_EQ(rig.run(""), 3);
  EXPECT_EQ(rig.screen(), golden("main_menu.screen"));
  EXPECT_EQ(rig.pc.video.cursor_start_line, 0x0F);
  EXPECT_EQ(rig.pc.video.cursor_end_line, 0x0F);
  EXPECT_EQ(rig.prog.P.CUR_FLAG, MENU_MODE);
  EXPECT_EQ(rig.beeps(), 0);
}

// The table every front end knows the operations by is the menu's own list: each entry's key
// and words stand on the row the bar reaches for it, in the table's order.
TEST(MainMenu, TheOperationsTableIsTheMenusListOfEntries) {
  // Splits the menu text, which ends at its "$", into screen lines. When no further line break is
  // found, min turns the failed search into the end of the text; at then moves past the size and
  // the loop stops. An empty last line would still be counted.
  std::vector<std::string> lines;
  const std::string_view menu = MENU.substr(0, MENU.find('$'));
  for (std::size_t at = 0; at <= menu.size();) {
    const std::size_t end = std::min(menu.find("\r\n", at), menu.size());
    lines.emplace_back(menu.substr(at, end - at));
    at = end + 2;
  }
  // Line numbers equal screen rows here. Thirteen operations fill rows 5 to 17, which leaves row
  // 18 for the quit entry.
  constexpr std::size_t kFirstRow = 5;
  ASSERT_EQ(lines.size(), 22u);
  for (std::size_t i = 0; i < kOperations.size(); ++i) {
    const OperationEntry& entry = kOperations[i];
    EXPECT_EQ(lines[kFirstRow + i],
              "    " + std::string(1, entry.key) + " ........ " + std::string(entry.text));
    // Subtracting 32 turns a lower-case ASCII letter into its capital, as 97 "a" into 65 "A", so
    // the table's keys must be lower case. Comparing addresses shows that the lookup returns the
    // table's own entry and not a copy.
    EXPECT_EQ(operation_with_key(static_cast<char>(entry.key - 32)), &entry) << entry.key;
  }
  EXPECT_EQ(lines[kFirstRow + kOperations.size()], "    q or x.... Return to DOS");
}

struct BarCase {
  const char* keys;
  int row;  // where the bar ends
};
void PrintTo(const BarCase& c, std::ostream* os) { *os << c.keys; }

class MenuBar : public ::testing::TestWithParam<BarCase> {};

// Checks the whole column of entries, so a bar left behind on an earlier row fails as well as one
// on the wrong row. Arrow keys refused at either end are silent: no beep, and row 23 stays blank.
TEST_P(MenuBar, MovesWithUpAndDownWithinTheEntries) {
  Rig rig;
  rig.run(GetParam().keys);
  for (int r = 5; r <= 18; ++r) {
    EXPECT_EQ(rig.attr(r, 4), r == GetParam().row ? 0x4F : 0x02) << "row " << r;
    EXPECT_EQ(rig.attr(r, 5), 0x02) << "the bar is one cell wide";
  }
  EXPECT_EQ(rig.prog.P.CURSOR, position(static_cast<uint8_t>(GetParam().row), 4));
  EXPECT_EQ(rig.beeps(), 0);
  EXPECT_EQ(rig.text(23, 4, 27), std::string(27, ' '));
}

// From row 5, thirteen Downs reach row 18, and two more change nothing. In the last case the other
// extended keys leave the bar on row 6 where the Down put it.
INSTANTIATE_TEST_SUITE_P(
    Keys, MenuBar,
    ::testing::Values(BarCase{"<Down>", 6}, BarCase{"<Down><Down><Up>", 6},
                      BarCase{"<Up>", 5},  // refused on the first entry
                      BarCase{"<Down><Down><Down><Down><Down><Down><Down><Down><Down><Down>"
                              "<Down><Down><Down>",
                              18},
                      BarCase{"<Down><Down><Down><Down><Down><Down><Down><Down><Down><Down>"
                              "<Down><Down><Down><Down><Down>",
                              18},  // refused on the last entry
                      BarCase{"<Down><Left><Right><Home><F1><End><PgDn>", 6}),
    NamedBy<&BarCase::keys>());

// The leading Down moves the bar off its starting row, so a refusal that redrew the menu and reset
// the bar to row 5 would be noticed.
TEST(MainMenu, KeysThatSelectNothingAreRefusedWithTheMessageAndABeep) {
  for (const char* key : {"<Esc>", "7", " ", "z", "Z", "<Tab>", "<Backspace>"}) {
    Rig rig;
    rig.run(std::string("<Down>") + key);
    EXPECT_EQ(rig.text(23, 0, 31), "    Invalid function was called") << key;
    EXPECT_EQ(rig.attr(23, 4), 0x0C) << key;
    EXPECT_EQ(rig.beeps(), 1) << key;
    EXPECT_EQ(rig.prog.P.CURSOR, position(6, 4)) << "the highlight stays: " << key;
  }
}

TEST(MainMenu, ASecondRefusalWritesTheSameTextAndBeepsAgain) {
  Rig rig;
  rig.run("zz");
  EXPECT_EQ(rig.text(23, 4, 28), "Invalid function was called ");
  EXPECT_EQ(rig.beeps(), 2);
}

// B6 prepares timer channel 2 to take a low byte and then a high byte: 00 and 02 make the divisor
// 0x0200, or 512. Port 61 is read first so that its other bits can be kept while the two low bits
// switch the sound on; after the wait they are cleared again.
TEST(MainMenu, TheBeepDrivesTimerChannelTwoAndTheSpeakerGate) {
  Rig rig;
  const auto mark = rig.trace_mark();
  rig.run("z");
  EXPECT_EQ(rig.trace_from(mark),
            (std::vector<std::string>{"OUT 043 B6", "OUT 042 00", "OUT 042 02", "IN 061 00",
                                      "OUT 061 03", "WAIT FFFF", "OUT 061 00"}));
}

TEST(MainMenu, QuitKeysEndTheProgramWithStatusZeroAndTheDosCursor) {
  // The long script walks the bar from row 5 to row 18, the entry "Return to DOS", and takes it
  // with Enter.
  for (const char* key : {"q", "Q", "x", "X",
                          "<Down><Down><Down><Down><Down><Down><Down><Down><Down><Down>"
                          "<Down><Down><Down><Enter>"}) {
    Rig rig;
    EXPECT_EQ(rig.run(key), 0) << key;
    EXPECT_EQ(rig.row(0), std::string(80, ' ')) << key;
    EXPECT_EQ(rig.attr(5, 4), 0x07) << key;
    EXPECT_EQ(rig.pc.video.cursor_row, 0);
    EXPECT_EQ(rig.pc.video.cursor_col, 0);
    EXPECT_EQ(rig.pc.video.cursor_start_line, 0x0D);
    EXPECT_EQ(rig.pc.video.cursor_end_line, 0x0D);
    EXPECT_EQ(rig.keyboard.remaining(), 0u) << "nothing is read after the end";
  }
}

// The z leaves a message on row 23 and the Downs leave the bar on row 8. Matching the first
// screen's golden copy proves that both are gone.
TEST(MainMenu, AfterAnOperationTheWholeMenuIsDrawnAgainWithTheBarOnTheFirstEntry) {
  Rig rig;
  // e moves the buffer's bytes and returns at once: a whole operation with no screen of its own.
  rig.run("<Down><Down>z<Down>e");
  EXPECT_EQ(rig.screen(), golden("main_menu.screen"));
}

}  // namespace
}  // namespace eprom::testing
