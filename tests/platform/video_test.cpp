/*
 * Checks the screen routines underneath the menus: text output, window fills and scrolls, cursor
 * hiding and attribute painting. Each test sets video mode 3 on a fresh Rig, acts, and then reads
 * back cells, attributes and the cursor. Text is written through the cursor and moves it, while
 * the window routines take their own coordinates, counted from 0, and COLOR counts from 1.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/console.h"
#include "common/highlight.h"
#include "harness.h"
#include "platform/dos_console.h"

namespace eprom::testing {
namespace {

TEST(TextOutput, WritesAtTheCursorKeepsAttributesAndStopsAtTheDollar) {
  Rig rig;
  bios_set_mode(rig.pc.video, 3);
  // A scroll of 0 lines fills the window, here the whole of row 1, with blanks in the given
  // attribute. The text written next must leave that colour in place.
  bios_scroll_down(rig.pc.video, 0, 1, 0, 1, 79, 0x4F);
  LOCATE(rig.pc, position(1, 3));
  dos_write_text(rig.pc, "AB\r\nC$never");
  EXPECT_EQ(rig.text(1, 0, 6), "   AB ");
  EXPECT_EQ(rig.attr(1, 3), 0x4F);
  EXPECT_EQ(rig.text(2, 0, 2), "C ");
  EXPECT_EQ(rig.pc.video.cursor_row, 2);
  EXPECT_EQ(rig.pc.video.cursor_col, 1);
}

// From column 78, x and y fill the last two cells of row 24. The z wraps past the bottom, so the
// screen moves up a row and z lands at the start of the new row 24.
TEST(TextOutput, WrapsAtColumnEightyAndScrollsAtTheBottom) {
  Rig rig;
  bios_set_mode(rig.pc.video, 3);
  LOCATE(rig.pc, position(0, 0));
  dos_write_text(rig.pc, "top$");
  LOCATE(rig.pc, position(24, 78));
  dos_write_text(rig.pc, "xyz$");
  EXPECT_EQ(rig.text(23, 78, 2), "xy") << "the screen moved up one row";
  EXPECT_EQ(rig.text(24, 0, 2), "z ");
  EXPECT_EQ(rig.text(0, 0, 3), "   ") << "the top row scrolled away";
  EXPECT_EQ(rig.pc.video.cursor_row, 24);
  EXPECT_EQ(rig.pc.video.cursor_col, 1);
}

TEST(TextOutput, OffTheScreenNothingIsWritten) {
  Rig rig;
  bios_set_mode(rig.pc.video, 3);
  const std::string before = rig.screen();
  LOCATE(rig.pc, position(78, 0));
  dos_write_text(rig.pc, "hidden\r\n$");
  // The dump holds 81 characters for each row of 80 cells, so the first 25 * 81 = 2,025 cover the
  // rows; what follows them is not compared.
  EXPECT_EQ(rig.screen().substr(0, 25 * 81), before.substr(0, 25 * 81));
}

// The four letters move the cursor from column 4 to column 8, and the fill must leave it there
// although it wipes the text.
TEST(WindowFill, IsClippedToTheScreenAndLeavesTheCursor) {
  Rig rig;
  bios_set_mode(rig.pc.video, 3);
  LOCATE(rig.pc, position(3, 4));
  dos_write_text(rig.pc, "text$");
  CLR_SCRN(rig.pc);  // rows 0-36, columns 0-121
  for (int r = 0; r < kScreenRows; ++r) EXPECT_EQ(rig.row(r), std::string(80, ' '));
  EXPECT_EQ(rig.pc.video.cursor_row, 3);
  EXPECT_EQ(rig.pc.video.cursor_col, 8);
  // This window runs from row 24, column 70 to row 40, column 200. The part on the screen is
  // columns 70 to 79 of row 24, so column 69 keeps its colour.
  bios_scroll_down(rig.pc.video, 0, 24, 70, 40, 200, 0x1E);
  EXPECT_EQ(rig.attr(24, 69), 0x07);
  EXPECT_EQ(rig.attr(24, 79), 0x1E);
}

// Row 78 lies below the 25 rows, which is what hides the cursor.
TEST(NoCur, BlanksTwoCellsOfRow23AndPutsTheCursorOffTheScreen) {
  Rig rig;
  bios_set_mode(rig.pc.video, 3);
  NO_CUR(rig.pc);
  EXPECT_EQ(rig.attr(23, 77), 0x07);
  EXPECT_EQ(rig.attr(23, 78), 0x00);
  EXPECT_EQ(rig.attr(23, 79), 0x00);
  EXPECT_EQ(rig.pc.video.cursor_row, 78);
  EXPECT_EQ(rig.pc.video.cursor_col, 0);
  EXPECT_EQ(bios_read_char(rig.pc.video, 0), 0) << "nothing to read off the screen";
}

TEST(Color, PaintsAttributesOfTheActivePageOneBasedInclusive) {
  Rig rig;
  bios_set_mode(rig.pc.video, 3);
  // The arguments are top, left, bottom and right, counted from 1: rows 2 to 3 and columns 3 to 4
  // become 1 to 2 and 2 to 3 as the Rig counts.
  COLOR(rig.pc, 2, 3, 3, 4, 0x4F);  // rows 1-2, columns 2-3
  EXPECT_EQ(rig.attr(1, 2), 0x4F);
  EXPECT_EQ(rig.attr(2, 3), 0x4F);
  EXPECT_EQ(rig.attr(1, 1), 0x07);
  EXPECT_EQ(rig.attr(3, 2), 0x07);
  EXPECT_EQ(rig.pc.video.char_at(1, 2), ' ') << "characters stay";
  // With page 1 active (BIOS data 0040:0062) the bytes land 4,096 bytes further on.
  rig.pc.video.active_page = 1;
  COLOR(rig.pc, 1, 1, 1, 1, 0x1E);
  EXPECT_EQ(rig.attr(0, 0), 0x07);
  // A cell is a character byte followed by its attribute byte, so + 1 is the attribute of the
  // page's first cell. The same cell on page 0 must stay as it was.
  EXPECT_EQ(rig.pc.video.text[kPageBytes + 1], 0x1E);
}

// A window of rows "a" to "e" at columns 2-4, scrolled each way by 0 to 6 lines; the cells
// outside it keep their "#".
TEST(ScrollWindow, MovesRowsTowardsItsDirectionAndBlanksWhatIsLeft) {
  struct Case {
    ScrollDirection direction;
    uint8_t lines;
    const char* rows;  // the window's five rows, top to bottom, after the scroll
  };
  // Scrolling by 0 lines, or by the window's height or more, blanks the whole window. Down by 3
  // leaves "a" and "b" on the last two rows.
  const Case cases[] = {
      {ScrollDirection::kUp, 1, "bcde "},   {ScrollDirection::kUp, 2, "cde  "},
      {ScrollDirection::kUp, 4, "e    "},   {ScrollDirection::kUp, 5, "     "},
      {ScrollDirection::kUp, 6, "     "},   {ScrollDirection::kUp, 0, "     "},
      {ScrollDirection::kDown, 1, " abcd"}, {ScrollDirection::kDown, 3, "   ab"},
      {ScrollDirection::kDown, 5, "     "}, {ScrollDirection::kDown, 0, "     "},
  };
  for (const Case& c : cases) {
    Rig rig;
    bios_set_mode(rig.pc.video, 3);
    // The "#" field leaves a border around the window, one row above and below and two columns at
    // either side, to catch a scroll that reaches too far.
    for (int r = 0; r < 7; ++r)
      for (int col = 0; col < 7; ++col) rig.pc.video.put(r, col, '#', 0x07);
    for (int r = 1; r <= 5; ++r)
      for (int col = 2; col <= 4; ++col)
        rig.pc.video.put(r, col, static_cast<uint8_t>('a' + r - 1), 0x07);
    bios_scroll_window(rig.pc.video, c.direction, c.lines, 1, 2, 5, 4, 0x1E);
    const std::string where = std::string(c.direction == ScrollDirection::kUp ? "up " : "down ") +
                              std::to_string(c.lines);
    for (int r = 1; r <= 5; ++r) {
      const char expected = c.rows[r - 1];
      EXPECT_EQ(rig.text(r, 2, 3), std::string(3, expected)) << where << ", row " << r;
      // Rows that moved bring their attribute 0x07 along, and the rows blanked behind them take
      // the fill attribute 0x1E.
      EXPECT_EQ(rig.attr(r, 2), expected == ' ' ? 0x1E : 0x07) << where << ", row " << r;
      EXPECT_EQ(rig.text(r, 0, 2), "##") << where;
      EXPECT_EQ(rig.text(r, 5, 2), "##") << where;
    }
    EXPECT_EQ(rig.text(0, 0, 7), "#######") << where;
    EXPECT_EQ(rig.text(6, 0, 7), "#######") << where;
  }
}

}  // namespace
}  // namespace eprom::testing
