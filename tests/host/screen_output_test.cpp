// The screen the terminal is sent, read back by a small ANSI terminal: after every update it
// shows what video memory holds, and what did not change is not sent again.

#include "host/terminal/screen_output.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "host/terminal/cp437.h"

namespace eprom::testing {
namespace {

// The strings are terminfo capabilities with their parameter language. The two flags describe the
// right margin: whether writing the last column wraps at all, and whether that wrap waits for the
// next character.
TerminalCaps ansi_caps(bool auto_margin = true, bool wrap_glitch = true) {
  TerminalCaps caps;
  // %i adds one to both parameters, so row 0, column 42 goes out as "1;43". AnsiTerminal takes the
  // one off again.
  caps.position = "\x1b[%i%p1%d;%p2%dH";
  caps.right = "\x1b[%p1%dC";
  caps.left = "\x1b[%p1%dD";
  caps.line_start = "\r";
  // Colours below 8 print as 3n and the rest as 9(n-8): colour 4 gives 34 and colour 12 gives 94.
  // The background does the same with 4n and 10(n-8).
  caps.foreground = "\x1b[%?%p1%{8}%<%t3%p1%d%e9%p1%{8}%-%d%;m";
  caps.background = "\x1b[%?%p1%{8}%<%t4%p1%d%e10%p1%{8}%-%d%;m";
  caps.bold = "\x1b[1m";
  caps.reverse = "\x1b[7m";
  caps.plain = "\x1b[m";
  caps.default_colours = "\x1b[39;49m";
  caps.auto_margin = auto_margin;
  caps.wrap_glitch = wrap_glitch;
  return caps;
}

// Every attribute a look of its own, bold and reverse among them, so that every change of look
// is exercised.
std::array<CellLook, 256> test_looks() {
  std::array<CellLook, 256> looks{};
  for (int a = 0; a < 256; ++a) {
    // The low four bits, the next three and bit 7 each go to a part of their own, which keeps all
    // 256 looks distinct. The last flag is set only when bit 3 is on and bit 7 is off, so the two
    // flags are never on together. Attribute 0x4F gives colours 15 and 4 with just the last flag
    // set.
    looks[static_cast<std::size_t>(a)] = {a & 0x0F, (a >> 4) & 0x07, (a & 0x80) != 0,
                                          (a & 0x88) == 0x08};
  }
  return looks;
}

// Covers code points up to 0xFFFF, in one to three bytes, which is enough for the CP437 glyphs.
// For example U+2502 becomes E2 94 82. AnsiTerminal::feed relies on the same lengths when it cuts
// the stream back into glyphs.
std::string utf8(char32_t c) {
  std::string s;
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | (c >> 6));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    s += static_cast<char>(0xE0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
  return s;
}

std::array<std::string, 256> test_glyphs() {
  std::array<std::string, 256> glyphs{};
  for (int b = 0; b < 256; ++b)
    glyphs[static_cast<std::size_t>(b)] = utf8(cp437_glyph(static_cast<uint8_t>(b)));
  return glyphs;
}

// An 80x25 terminal that understands what ansi_caps() sends, with automatic margins and the
// wrap that waits for the next character.
struct AnsiTerminal {
  struct Cell {
    std::string glyph = " ";
    CellLook look;
  };
  std::vector<std::vector<Cell>> cells{kScreenRows, std::vector<Cell>(kScreenCols)};
  int row = 0;
  // Runs from 0 to kScreenCols inclusive. The top value means that the last column has been
  // written and the wrap is still pending.
  int col = 0;
  CellLook look;
  // Once set it stays set, so expect_shows notices a scroll that happened anywhere in the updates
  // before it.
  bool scrolled = false;

  // Nothing is carried from one call to the next, so each call must be given whole sequences and
  // whole glyphs.
  void feed(const std::string& bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
      const auto b = static_cast<unsigned char>(bytes[i]);
      if (b == 0x1B) {
        // Skips the escape and its '[', then runs to the final byte, the first one in 0x40 to
        // 0x7E; what lies between is parameters. If the bytes end before a final byte, bytes[end]
        // reads as '\0' and control() reports it as unexpected.
        std::size_t end = i + 2;
        while (end < bytes.size() && (bytes[end] < 0x40 || bytes[end] > 0x7E)) ++end;
        control(bytes.substr(i + 2, end - i - 2), bytes[end]);
        i = end + 1;
      } else if (b == '\r') {
        col = 0;
        ++i;
      } else {
        // The lead byte alone tells the length: below 0x80 one byte, below 0xE0 two, otherwise
        // three.
        const std::size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : 3;
        put(bytes.substr(i, n));
        i += n;
      }
    }
  }

  void put(const std::string& glyph) {
    // Writing column 79 only moves col to 80; the move to the next row happens when another glyph
    // arrives. That is why the bottom right cell can be filled without a scroll, while one more
    // glyph after it would cause one.
    if (col == kScreenCols) {  // the wrap the last column left pending
      col = 0;
      if (++row == kScreenRows) {
        scrolled = true;
        // Keeps the row a valid index after the scroll is noted. The cells themselves are not
        // moved up, as the flag already fails the test.
        row = kScreenRows - 1;
      }
    }
    cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] = {glyph, look};
    ++col;
  }

  void control(const std::string& params, char final) {
    std::vector<int> n;
    std::size_t at = 0;
    while (at <= params.size()) {
      // A search that finds no semicolon is cut to the end of the string, which makes this the
      // last round. An empty parameter counts as 0: "39;49" gives 39 and 49, and the empty string
      // of "\x1b[m" gives a single 0, the reset.
      const std::size_t semi = std::min(params.find(';', at), params.size());
      n.push_back(semi > at ? std::stoi(params.substr(at, semi - at)) : 0);
      at = semi + 1;
    }
    switch (final) {
      case 'H':
        row = n.at(0) - 1;
        col = n.at(1) - 1;
        break;
      case 'C': col += n.at(0); break;
      case 'D': col -= n.at(0); break;
      case 'm':
        // Parameters apply from left to right, so a 0 clears only what came before it. 94 is read
        // as 94 - 90 + 8 = 12, undoing the capability's arithmetic. Backgrounds from 100 up are
        // not read because test_looks() goes no higher than 7.
        for (const int p : n) {
          if (p == 0) look = CellLook{};
          if (p == 1) look.bold = true;
          if (p == 7) look.reverse = true;
          if (p >= 30 && p <= 37) look.foreground = p - 30;
          if (p >= 90 && p <= 97) look.foreground = p - 90 + 8;
          if (p >= 40 && p <= 47) look.background = p - 40;
          if (p == 39) look.foreground = -1;
          if (p == 49) look.background = -1;
        }
        break;
      default: ADD_FAILURE() << "unexpected control " << params << final;
    }
  }
};

// Checks the terminal against video memory, cell by cell, and the cursor.
void expect_shows(const AnsiTerminal& term, const VideoMemory& video, const char* when) {
  const auto looks = test_looks();
  const auto glyphs = test_glyphs();
  for (int r = 0; r < kScreenRows; ++r) {
    for (int c = 0; c < kScreenCols; ++c) {
      const auto& cell = term.cells[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
      ASSERT_EQ(cell.glyph, glyphs[video.char_at(r, c)]) << when << " at " << r << "," << c;
      ASSERT_EQ(cell.look, looks[video.attr_at(r, c)]) << when << " at " << r << "," << c;
    }
  }
  // A cursor outside the screen has no place to compare, so the terminal's own cursor may then be
  // anywhere.
  if (VideoMemory::on_screen(video.cursor_row, video.cursor_col)) {
    EXPECT_EQ(term.row, video.cursor_row) << when;
    EXPECT_EQ(term.col, video.cursor_col) << when;
  }
  EXPECT_FALSE(term.scrolled) << when;
}

// ScreenOutput sends differences from what it sent before, so its output has to reach the same
// terminal every time. Updating through this type keeps the two in step.
struct Rig {
  ScreenOutput output{ansi_caps(), test_looks(), test_glyphs()};
  AnsiTerminal term;
  VideoMemory video;
  std::string update() {
    const std::string bytes = output.update(video);
    term.feed(bytes);
    return bytes;
  }
};

TEST(ScreenOutput, TheTerminalShowsVideoMemoryAfterEveryUpdate) {
  // One rig serves all the kinds, so each step starts from the screen, colours and cursor the
  // previous one left. The fixed seed makes a failure repeatable.
  Rig rig;
  std::mt19937 random(1234);
  const auto pick = [&random](int n) {
    return static_cast<int>(random() % static_cast<unsigned>(n));
  };
  const struct {
    const char* what;
    int cells;  // changed cells per step
    int attributes;
  } kinds[] = {
      {"a whole new screen", kScreenRows * kScreenCols, 256},
      {"a few cells, one colour", 6, 1},
      {"runs of cells in a few colours", 200, 4},
      {"scattered cells in every look", 40, 256},
  };
  for (const auto& kind : kinds) {
    for (int step = 0; step < 30; ++step) {
      const int first_attribute = pick(256);
      for (int i = 0; i < kind.cells; ++i) {
        const int r = pick(kScreenRows);
        // The two large kinds take the columns in turn, so that every column is written. Rows are
        // random, so a cell may be hit twice and the later write stands.
        const int c = kind.cells > 100 ? (i % kScreenCols) : pick(kScreenCols);
        rig.video.put(r, c, static_cast<uint8_t>(pick(256)),
                      static_cast<uint8_t>((first_attribute + pick(kind.attributes)) & 0xFF));
      }
      // In about one step of four the cursor goes to row 78, below the 25 rows, which hides it.
      const bool cursor_on = pick(4) != 0;
      rig.video.cursor_row = static_cast<uint8_t>(cursor_on ? pick(kScreenRows) : 78);
      rig.video.cursor_col = static_cast<uint8_t>(pick(kScreenCols));
      rig.update();
      expect_shows(rig.term, rig.video, kind.what);
      // The ASSERTs in expect_shows leave only that function, so the loop has to stop itself or
      // one mismatch would be reported again at each later step.
      if (::testing::Test::HasFatalFailure()) return;
    }
  }
}

TEST(ScreenOutput, SendsOnlyWhatChangedAndNoColourThatIsAlreadySet) {
  Rig rig;
  for (int c = 0; c < kScreenCols; ++c)
    for (int r = 0; r < kScreenRows; ++r) rig.video.put(r, c, ' ', 0x07);
  const std::string text = "ADDR:  0000   ROM: 00  RAM: 00";
  for (std::size_t i = 0; i < text.size(); ++i)
    rig.video.put_char(0, 32 + static_cast<int>(i), static_cast<uint8_t>(text[i]));
  // The text covers columns 32 to 61, so the cursor rests just after it. Column 42 is the last
  // digit of the address and column 60 the first digit after "RAM:".
  rig.video.cursor_row = 0;
  rig.video.cursor_col = 62;
  rig.update();
  EXPECT_EQ(rig.update(), "") << "nothing changed, nothing sent";

  // The status line at its next address: the digit and the way there and back.
  rig.video.put_char(0, 42, '1');
  const std::string one = rig.update();
  expect_shows(rig.term, rig.video, "one digit");
  EXPECT_EQ(one.find('m'), std::string::npos) << "no colour again: " << one;
  // Relative moves fit the limit: "\x1b[20D" from column 62 to 42, the digit, and "\x1b[19C" back
  // from 43 make 11 bytes. Two absolute moves would take 14 before the digit is counted.
  EXPECT_LE(one.size(), 12U) << one;

  rig.video.put_char(0, 41, '2');
  rig.video.put_char(0, 60, 'F');
  const std::string three = rig.update();
  expect_shows(rig.term, rig.video, "two places");
  EXPECT_EQ(three.find('m'), std::string::npos) << three;

  // A cell in another colour gets its colour, and the next one in grey gets grey back.
  rig.video.put(5, 10, 'X', 0x4F);
  rig.video.put(5, 11, 'Y', 0x07);
  rig.update();
  expect_shows(rig.term, rig.video, "a coloured cell");
}

TEST(ScreenOutput, AfterAHandOverEveryCellIsSentAgain) {
  Rig rig;
  rig.video.put(3, 3, 'A', 0x1E);
  rig.update();
  const std::string handed = rig.output.hand_over();
  rig.term.feed(handed);
  EXPECT_EQ(rig.term.look, CellLook{}) << "the terminal's own colours back";
  // Video memory is unchanged after this, so an output that still compared with its old picture
  // would send nothing and leave the new terminal blank.
  rig.term = AnsiTerminal{};  // someone else cleared it
  rig.update();
  expect_shows(rig.term, rig.video, "after the hand-over");
}

TEST(ScreenOutput, TheLastCellIsLeftAloneWhereWritingItWouldScroll) {
  for (const bool wrap_glitch : {true, false}) {
    ScreenOutput output(ansi_caps(true, wrap_glitch), test_looks(), test_glyphs());
    VideoMemory video;
    video.put(kScreenRows - 1, kScreenCols - 1, 'Z', 0x07);
    // The neighbour of the last cell must go out in both cases, which shows that only the corner
    // is held back.
    video.put(kScreenRows - 1, kScreenCols - 2, 'Y', 0x07);
    const std::string bytes = output.update(video);
    // With the waiting wrap the corner can be written without scrolling and 'Z' is sent; without
    // it the letter must be absent.
    EXPECT_EQ(bytes.find('Z') != std::string::npos, wrap_glitch) << wrap_glitch;
    EXPECT_NE(bytes.find('Y'), std::string::npos);
  }
}

}  // namespace
}  // namespace eprom::testing
