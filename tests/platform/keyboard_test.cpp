/*
 * Checks console input in the DOS manner, first one character at a time and then a whole line.
 * Keys are queued on the rig before the read that consumes them. The line tests then look at both
 * results of one call: the record left in memory and the cells echoed on the screen, which differ
 * for control characters and Tabs.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "case_names.h"
#include "common/console.h"
#include "harness.h"
#include "platform/dos_console.h"

namespace eprom::testing {
namespace {

// The plain 'a' between the two extended keys shows that each scan code is handed out by exactly
// one further read: 0x00, 0x49, then 'a', with nothing left over.
TEST(DosCharacterInput, AnExtendedKeyGivesZeroThenItsScanCode) {
  Rig rig;
  rig.keys("<PgUp>a<Del>");
  EXPECT_EQ(dos_read_char(rig.pc), 0x00);
  EXPECT_EQ(dos_read_char(rig.pc), 0x49);
  EXPECT_EQ(dos_read_char(rig.pc), 'a');
  EXPECT_EQ(dos_read_char(rig.pc), 0x00);
  EXPECT_EQ(dos_read_char(rig.pc), 0x53);
}

TEST(DosCharacterInput, EchoWritesTheCharacterAtTheCursor) {
  Rig rig;
  bios_set_mode(rig.pc.video, 3);
  LOCATE(rig.pc, position(4, 10));
  rig.keys("7");
  EXPECT_EQ(dos_read_char_echo(rig.pc), '7');
  EXPECT_EQ(rig.text(4, 10, 1), "7");
  EXPECT_EQ(rig.pc.video.cursor_col, 11);
}

struct LineCase {
  const char* name;
  const char* keys;
  std::string text;  // what the record holds, without the CR
  // One ring for each key refused by a full line: of the twenty letters A to T the first 18 are
  // kept, so S and T ring and this is 2.
  int bells;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LineCase; failures then show the case's name.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class LineInput : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineInput, FillsTheRecordAndEchoes) {
  const LineCase& c = GetParam();
  Rig rig;
  bios_set_mode(rig.pc.video, 3);
  LOCATE(rig.pc, position(2, 0));
  std::array<uint8_t, 41> record = empty_line_record();
  rig.keys(c.keys);
  dos_line_input(rig.pc, record.data());
  // Byte 1 counts the text without its CR, and the text starts at byte 2: "ROM.BIN" gives 7, with
  // the CR at byte 9.
  EXPECT_EQ(record[1], c.text.size());
  EXPECT_EQ(std::string(record.begin() + 2, record.begin() + 2 + static_cast<long>(c.text.size())),
            c.text);
  EXPECT_EQ(record[2 + c.text.size()], 0x0D) << "the CR is stored";
  // Padding to 20 cells makes leftovers fail too: after JUNK, Esc and OK, the cells that held "NK"
  // must be blank.
  EXPECT_EQ(rig.text(2, 0, 20), (c.text + std::string(20, ' ')).substr(0, 20)) << "echo";
  EXPECT_EQ(rig.bell.rings, c.bells);
}

// The last argument turns each name into part of the test's name, so names must be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Keys, LineInput,
    ::testing::Values(LineCase{"plain", "ROM.BIN<Enter>", "ROM.BIN", 0},
                      LineCase{"empty", "<Enter>", "", 0},
                      LineCase{"backspace", "ROX<Backspace>M<Enter>", "ROM", 0},
                      LineCase{"backspace_on_empty", "<Backspace>A<Enter>", "A", 0},
                      LineCase{"esc_clears_and_stays_open", "JUNK<Esc>OK<Enter>", "OK", 0},
                      LineCase{"eighteen_then_refused", "ABCDEFGHIJKLMNOPQRST<Enter>",
                               "ABCDEFGHIJKLMNOPQR", 2},
                      LineCase{"extended_keys_ignored", "A<Up><F1>B<Enter>", "AB", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// What the line shows of control characters and Tabs, as DOS echoes them, and that Backspace
// and Esc take back all of it, also where the echo went on at the next row.
struct EchoCase {
  const char* name;
  // Tab stops count from the screen's left edge, not from here: starting at 75, A is followed by a
  // Tab over columns 76 to 79, and B lands in column 0 of the next row.
  int start_col;
  const char* keys;
  std::string text;      // what the record holds, without the CR
  std::string shown;     // the cells from the start column on
  std::string next_row;  // the first cells of the row below
};
void PrintTo(const EchoCase& c, std::ostream* os) { *os << c.name; }

class LineInputEcho : public ::testing::TestWithParam<EchoCase> {};

TEST_P(LineInputEcho, ShowsWhatTheLineHoldsAndTakesItBack) {
  const EchoCase& c = GetParam();
  Rig rig;
  bios_set_mode(rig.pc.video, 3);
  LOCATE(rig.pc, position(2, static_cast<uint8_t>(c.start_col)));
  std::array<uint8_t, 41> record = empty_line_record();
  rig.keys(c.keys);
  dos_line_input(rig.pc, record.data());
  EXPECT_EQ(std::string(record.begin() + 2, record.begin() + 2 + record[1]), c.text);
  // Stops the comparison at the row's end: a start at 75 leaves 5 cells, one at 79 leaves 1.
  const int width = std::min(20, 80 - c.start_col);
  EXPECT_EQ(rig.text(2, c.start_col, width), (c.shown + std::string(20, ' ')).substr(0, width));
  // Blanks are compared as well, so a caret pair split at column 79 must also lose its G from this
  // row on Backspace.
  EXPECT_EQ(rig.text(3, 0, 4), (c.next_row + std::string(4, ' ')).substr(0, 4));
}

// "A\x07" and "B" are separate literals because a hex escape takes in every hex digit after it,
// and B is one.
INSTANTIATE_TEST_SUITE_P(
    Keys, LineInputEcho,
    ::testing::Values(
        EchoCase{"ctrl_g_as_caret_and_letter", 0,
                 "A\x07"
                 "B<Enter>",
                 "A\x07"
                 "B",
                 "A^GB", ""},
        EchoCase{"backspace_takes_back_both_cells", 0, "AB\x07<Backspace>C<Enter>", "ABC", "ABC",
                 ""},
        EchoCase{"tab_to_the_next_stop", 0, "A<Tab>B<Enter>", "A\tB", "A       B", ""},
        EchoCase{"tab_at_a_stop_is_eight_blanks", 0, "ABCDEFGH<Tab>I<Enter>", "ABCDEFGH\tI",
                 "ABCDEFGH        I", ""},
        EchoCase{"backspace_takes_back_the_tab", 0, "A<Tab><Backspace>B<Enter>", "AB", "AB", ""},
        EchoCase{"esc_takes_back_carets_and_tabs", 0, "\x07<Tab>X\x01<Esc>OK<Enter>", "OK", "OK",
                 ""},
        EchoCase{"a_tab_to_the_row_end", 75, "A<Tab>B<Enter>", "A\tB", "A    ", "B"},
        EchoCase{"backspace_over_a_tab_to_the_row_end", 75, "A<Tab><Backspace>B<Enter>", "AB", "AB",
                 ""},
        EchoCase{"backspace_over_a_caret_split_by_the_row_end", 79, "\x07<Backspace>B<Enter>", "B",
                 "B", ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace eprom::testing
