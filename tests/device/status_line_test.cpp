// The status line goes straight into video memory: the same cells and cursor as the DOS text
// output gives, wherever the text may wrap, scroll or hold a control character.

#include "device/status_line.h"

#include <gtest/gtest.h>

#include <string>

#include "harness.h"
#include "platform/dos_console.h"

namespace eprom::testing {
namespace {

// A screen of distinct characters and attributes, so that a scroll or a stray write shows.
void fill(VideoMemory& video) {
  for (int r = 0; r < kScreenRows; ++r)
    for (int c = 0; c < kScreenCols; ++c)
      video.put(r, c, static_cast<uint8_t>('A' + (r + c) % 26), static_cast<uint8_t>(r * 7 + c));
}

TEST(StatusLine, WrittenInPlaceItLeavesTheCellsAndCursorTheTeletypeWould) {
  const std::string line = "ADDR:  00FF   ROM: FF  RAM: 00";
  const struct {
    const char* what;
    int row, col;
    std::string text;
  } cases[] = {
      {"where every pass puts it", 0, 32, line},
      {"ending one short of the last column", 0, 49, line},
      {"ending in the last column: the cursor wraps", 0, 50, line},
      {"past the right edge: the text wraps", 0, 70, line},
      {"bottom row, in the row", 24, 10, line},
      {"bottom row, ending in the last column: the screen scrolls", 24, 50, line},
      {"bottom row, past the edge", 24, 79, line},
      {"a carriage return and a line feed", 5, 0, "one\r\ntwo"},
      {"a backspace", 5, 10, "ab\bc"},
      {"a bell", 5, 10, "ring\a"},
      {"a dollar ends the text", 5, 10, "stop$here"},
      {"nothing", 5, 10, ""},
      {"the cursor off the screen", 78, 0, line},
  };
  for (const auto& c : cases) {
    Rig direct;
    Rig teletype;
    for (Rig* rig : {&direct, &teletype}) {
      fill(rig->pc.video);
      rig->pc.video.cursor_row = static_cast<uint8_t>(c.row);
      rig->pc.video.cursor_col = static_cast<uint8_t>(c.col);
    }
    write_text_in_row(direct.pc, c.text);
    dos_write_text(teletype.pc, c.text);
    EXPECT_EQ(direct.screen(), teletype.screen()) << c.what;
    EXPECT_EQ(direct.pc.video.cursor_row, teletype.pc.video.cursor_row) << c.what;
    EXPECT_EQ(direct.pc.video.cursor_col, teletype.pc.video.cursor_col) << c.what;
    EXPECT_EQ(direct.bell.rings, teletype.bell.rings) << c.what;
  }
}

TEST(StatusLine, ShowsTheDigitsAtTheirColumnsAndLeavesTheCursorAfterTheLine) {
  Rig rig;
  fill(rig.pc.video);
  rig.prog.P.ADDR_CNT = 0x00FF;
  rig.prog.P.ROM_DATA = 0xFF;
  rig.prog.P.RAM_DATA = 0x00;
  PRINT_ADDR(rig.prog);
  EXPECT_EQ(rig.text(0, 32, 30), "ADDR:  00FF   ROM: FF  RAM: 00");
  EXPECT_EQ(rig.attr(0, 32), 32) << "the cells keep their attributes";
  EXPECT_EQ(rig.pc.video.cursor_row, 0);
  EXPECT_EQ(rig.pc.video.cursor_col, 62);
}

}  // namespace
}  // namespace eprom::testing
