// The type screen: the list, the catalogue under the bar, and what a choice sets.

#include "menus/type_select.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "case_names.h"
#include "common/console.h"
#include "common/eprom_types.h"
#include "golden.h"
#include "harness.h"

namespace eprom::testing {
namespace {

// One catalogue text and the screen cell where it starts.
struct Entry {
  int row;  // 15 to 23
  int col;
  const char* text;
};

// The makers' parts of each type as the operator must see them.
const std::vector<std::vector<Entry>> kCatalogues = {
    {{15, 1, "AMD 2764"},
     {15, 30, "ATMEL AT27HC641"},
     {16, 1, "Fujitsu MBM2764/MBM27C64"},
     {16, 30, "Generic 2764/27C64"},
     {17, 1, "Hitachi HN482764/HN27C64"},
     {17, 30, "GI 27C64"},
     {18, 1, "Intel 2764"},
     {18, 30, "Greenwich GR2764"},
     {19, 1, "Mitsubishi M5L2764"},
     {19, 30, "Mostek TS27C64/MK2764"},
     {20, 1, "NEC uPD2764/uPD27C64"},
     {20, 30, "National NMC27C64"},
     {21, 1, "SEEQ 2764"},
     {21, 30, "OKI MSM2764/MSM2764RS"},
     {22, 1, "TI TMS2764"},
     {22, 30, "SGS M2764"},
     {23, 1, "Toshiba TMM2764D/TMM2764DI"}},
    {{15, 1, "AMD 2764A"},
     {16, 1, "Intel 2764A/27C64/P2764A"},
     {17, 1, "Generic 2764A"},
     {18, 1, "SGS M2764A"},
     {19, 1, "Toshiba TMM2764AD/TMM2764AP"}},
    {{15, 1, "AMD 27128"},
     {15, 32, "Generic 27128/27C128"},
     {16, 1, "Fujitsu MBM27128/MBM27C128"},
     {16, 32, "GI  27C128"},
     {17, 1, "Hitachi HN4827128G/HN4827128P"},
     {17, 32, "Greenwich GR27128"},
     {18, 1, "Intel 27128"},
     {18, 32, "OKI MSM27128AS"},
     {19, 1, "Mitsubishi M5L27128"},
     {20, 1, "NEC uPD27128"},
     {21, 1, "SEEQ 27128"},
     {22, 1, "TI TMS27128"},
     {23, 1, "Toshiba TMM27128D/TMM27128DI"}},
    {{15, 1, "AMD 27128A"},
     {16, 1, "Intel 27128A/P27128A"},
     {17, 1, "Toshiba TMM27128AD/TMM27128AP"}},
    {{15, 0, "AMD Am27256"},
     {15, 22, "Mitsubishi M5L27256K"},
     {16, 0, "Fujitsu MBM27C256"},
     {16, 22, "Mostek TS27C256"},
     {17, 0, "Generic 27256"},
     {17, 22, "NEC uPD27256/uPD27C256"},
     {18, 0, "GI 27256"},
     {18, 22, "Toshiba TMM27256D/TC57256D"},
     {19, 0, "Hitachi HN27256"},
     {20, 0, "Hitachi HN27C256"}},
    {{15, 0, "Hitachi HN27256G"},
     {16, 0, "Fujitsu MBM27256/MBM27256-__-X"},
     {17, 0, "Toshiba TMM27256AD/TMM27256AP"},
     {18, 0, "Intel 27256"}},
    {},
    {{15, 1, "Motorola MC68701"}},
};

// Builds the nine screen rows 15 to 23 as they should look for a type digit from 1 to 8. Each text
// overwrites exactly its own length of blanks, so a row stays 80 wide as long as the text fits.
// Digit 7 has no entries and gives nine blank rows.
std::vector<std::string> catalogue_rows(int digit) {
  std::vector<std::string> rows(9, std::string(80, ' '));
  for (const Entry& e : kCatalogues[static_cast<std::size_t>(digit - 1)])
    rows[static_cast<std::size_t>(e.row - 15)].replace(static_cast<std::size_t>(e.col),
                                                       std::strlen(e.text), e.text);
  return rows;
}

std::string downs(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "<Down>";
  return s;
}

// The current type is set to 5 beforehand, so this also shows that the bar opens on the first type
// and not on the one in use.
TEST(TypeScreen, OpensWithTheBarOnTheFirstTypeAndItsCatalogue) {
  Rig rig;
  rig.prog.P.ROM_TYPE = '5';
  rig.prog.P.ROM_SIZE = 0x7F;
  EXPECT_EQ(rig.run("s"), 3);
  EXPECT_EQ(rig.screen(), golden("type_select.screen"));
  EXPECT_EQ(rig.prog.P.CUR_FLAG, TYPE_LIST_MODE);
}

// The keys follow the "s" that opens the type screen.
struct CatalogueCase {
  std::string keys;
  int digit;  // under the bar afterwards
};
void PrintTo(const CatalogueCase& c, std::ostream* os) { *os << c.keys; }

class Catalogue : public ::testing::TestWithParam<CatalogueCase> {};

// Type 1 stands on row 2 and type 8 on row 9, hence digit + 1 for the bar. Whole rows are
// compared, blanks included, so any text left over from a longer catalogue fails.
TEST_P(Catalogue, FollowsTheBarAndWhollyReplacesTheOneBefore) {
  Rig rig;
  rig.run("s" + GetParam().keys);
  const int digit = GetParam().digit;
  EXPECT_EQ(rig.prog.P.CURSOR, position(static_cast<uint8_t>(digit + 1), 0));
  for (int r = 2; r <= 9; ++r) EXPECT_EQ(rig.attr(r, 0), r == digit + 1 ? 0x4F : 0x02);
  const auto expected = catalogue_rows(digit);
  for (int r = 15; r <= 23; ++r) {
    EXPECT_EQ(rig.row(r), expected[static_cast<std::size_t>(r - 15)]) << "row " << r;
    // The catalogue's window covers columns 0 to 51. Both edges and the first cell beyond are
    // checked, so a window one column too wide or too narrow is caught.
    EXPECT_EQ(rig.attr(r, 0), 0x7B);
    EXPECT_EQ(rig.attr(r, 51), 0x7B);
    EXPECT_EQ(rig.attr(r, 52), 0x07);
  }
  EXPECT_EQ(rig.row(24), std::string(80, ' '));
}

// Nine Downs end on type 8 just as seven do, and Ups on the first type leave the bar there.
INSTANTIATE_TEST_SUITE_P(
    Keys, Catalogue,
    ::testing::Values(CatalogueCase{downs(1), 2}, CatalogueCase{downs(2), 3},
                      CatalogueCase{downs(3), 4},  // nine lines give way to three
                      CatalogueCase{downs(4), 5}, CatalogueCase{downs(5), 6},
                      CatalogueCase{downs(6), 7},  // and to none
                      CatalogueCase{downs(7), 8}, CatalogueCase{downs(9), 8},
                      CatalogueCase{downs(7) + "<Up>", 7},
                      CatalogueCase{downs(2) + "<Left><Right><Home><F1><End>", 3},
                      CatalogueCase{"<Up><Up>", 1}),
    NamedBy<&CatalogueCase::keys>());

// The byte count follows from rom_size, which is the high byte of the last address: (0x1F + 1) *
// 0x100 = 0x2000. For 0xFF the result is 0x10000, which does not fit 16 bits, so a full 64K is
// held as 0.
struct ChoiceCase {
  const char* keys;
  uint8_t type;
  uint8_t rom_size;
  uint16_t bufsize;
};
void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.keys; }

class Choice : public ::testing::TestWithParam<ChoiceCase> {};

// The values set first are markers. A byte count of 100 matches no expected result, so it must be
// replaced, while the start address and the buffer byte must survive the choice.
TEST_P(Choice, SetsTheTypeItsSizeAndTheFullByteCountAndNothingElse) {
  const ChoiceCase& c = GetParam();
  Rig rig;
  rig.prog.P.BUFSIZE = 100;  // as a short load leaves it
  rig.prog.P.START_ADDR = 0x1234;
  rig.prog.BUFFER[7] = 0x77;
  EXPECT_EQ(rig.run(std::string("s") + c.keys), 3);
  // The type is kept as the character of its digit, '1' to '8', and not as a number.
  EXPECT_EQ(rig.prog.P.ROM_TYPE, c.type);
  EXPECT_EQ(rig.prog.P.ROM_SIZE, c.rom_size);
  EXPECT_EQ(rig.prog.P.BUFSIZE, c.bufsize);
  EXPECT_EQ(rig.prog.P.START_ADDR, 0x1234);
  EXPECT_EQ(rig.prog.BUFFER[7], 0x77);
  EXPECT_TRUE(rig.trace_from(0).empty()) << "the card is not touched";
  EXPECT_EQ(rig.prog.P.CUR_FLAG, MENU_MODE) << "back at the main menu";
}

// A digit selects its own type wherever the bar stands: with the bar on 3, the key 5 gives type 5.
// Enter takes the type under the bar.
INSTANTIATE_TEST_SUITE_P(
    Keys, Choice,
    ::testing::Values(ChoiceCase{"1", '1', 0x1F, 0x2000}, ChoiceCase{"2", '2', 0x1F, 0x2000},
                      ChoiceCase{"3", '3', 0x3F, 0x4000}, ChoiceCase{"4", '4', 0x3F, 0x4000},
                      ChoiceCase{"5", '5', 0x7F, 0x8000}, ChoiceCase{"6", '6', 0x7F, 0x8000},
                      ChoiceCase{"7", '7', 0xFF, 0x0000}, ChoiceCase{"8", '8', 0x07, 0x0800},
                      ChoiceCase{"<Enter>", '1', 0x1F, 0x2000},
                      ChoiceCase{"<Down><Down><Enter>", '3', 0x3F, 0x4000},
                      ChoiceCase{"<Down><Down>5", '5', 0x7F, 0x8000}),
    NamedBy<&ChoiceCase::keys>());

// The trailing blank in the expected text also checks the cell after the name.
TEST(TypeScreen, TheMenuShowsTheNewType) {
  Rig rig;
  rig.run("s7");
  EXPECT_EQ(rig.text(2, 23, 6), "27512 ");
}

// Each key is tried in two runs. The first ends at the message and shows that the screen is still
// waiting; the second adds a z to answer that wait.
TEST(TypeScreen, AnInvalidKeyBeepsShowsTheMessageAndWaitsForAKey) {
  for (const char* key : {"<Esc>", "0", "9", "a", " ", "<Tab>"}) {
    Rig rig;
    EXPECT_EQ(rig.run(std::string("s<Down>") + key), 3);
    EXPECT_EQ(rig.text(11, 0, 27), "Invalid EPROM type entered ") << key;
    EXPECT_EQ(rig.attr(11, 0), 0x02);
    EXPECT_EQ(rig.beeps(), 1) << key;
    EXPECT_EQ(rig.prog.P.CUR_FLAG, TYPE_LIST_MODE) << "still waiting: " << key;

    // The bar stands on type 2 when the bad key comes, yet the type must read '1' afterwards.
    // Types 1 and 2 have the same size, so ROM_TYPE alone tells them apart. At the main menu a z
    // would beep, so a count of one proves that the key wait consumed it.
    Rig after;
    EXPECT_EQ(after.run(std::string("s<Down>") + key + "z"), 3);
    EXPECT_EQ(after.prog.P.CUR_FLAG, MENU_MODE) << "any key goes to the menu: " << key;
    EXPECT_EQ(after.beeps(), 1) << "the z went to the key wait, not to the menu: " << key;
    EXPECT_EQ(after.prog.P.ROM_TYPE, '1');
    EXPECT_EQ(after.prog.P.ROM_SIZE, 0x1F);
    EXPECT_EQ(after.prog.P.BUFSIZE, 0x2000);
  }
}

}  // namespace
}  // namespace eprom::testing
