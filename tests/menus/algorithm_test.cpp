// The algorithm question and its DOS character input.

#include "menus/algorithm.h"

#include <gtest/gtest.h>

#include "case_names.h"
#include "harness.h"

namespace eprom::testing {
namespace {

// Here run returns 3 because the keys end while the question is still open; the main menu's quit
// keys give 0 instead.
TEST(AlgorithmScreen, AsksOnAPlainScreen) {
  Rig rig;
  EXPECT_EQ(rig.run("a"), 3);
  const char* rows[] = {"Enter algorithm type", "", "I  Intelligent", "S  Standard"};
  for (int r = 0; r < 25; ++r) {
    std::string expected = r < 4 ? rows[r] : "";
    expected.resize(80, ' ');
    EXPECT_EQ(rig.row(r), expected) << "row " << r;
    // Two cells near the end of row 23 carry attribute 0x00 because NO_CUR blanks them when it
    // hides the cursor.
    for (int c = 0; c < 80; ++c)
      EXPECT_EQ(rig.attr(r, c), (r == 23 && c >= 78) ? 0x00 : 0x07) << r << "," << c;
  }
}

// The keys are typed after the "a" that opens the question. In before and after, 0 is Intelligent
// and 1 is Standard.
struct AnswerCase {
  const char* keys;
  uint8_t before;
  uint8_t after;
  int beeps;
};
void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.keys; }

class Answer : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(Answer, TakesEscIOrSInEitherCaseAndBeepsAtEverythingElse) {
  const AnswerCase& c = GetParam();
  Rig rig;
  rig.prog.P.ALG_TYPE = c.before;
  EXPECT_EQ(rig.run(std::string("a") + c.keys), 3);
  EXPECT_EQ(rig.prog.P.ALG_TYPE, c.after);
  EXPECT_EQ(rig.beeps(), c.beeps);
  EXPECT_EQ(rig.prog.P.CUR_FLAG, MENU_MODE) << "back at the main menu";
  EXPECT_EQ(rig.text(3, 23, 11), c.after == 0 ? "Intelligent" : "Standard   ");
}

// A refused key beeps once per character, so "<Enter> 5xs" beeps four times before the s is taken.
// <PgUp> beeps once for its 0, then its scan code 0x49 reads as "I" and selects Intelligent; <Del>
// ends in 0x53, which is "S".
INSTANTIATE_TEST_SUITE_P(
    Keys, Answer,
    ::testing::Values(AnswerCase{"s", 0, 1, 0}, AnswerCase{"S", 0, 1, 0}, AnswerCase{"i", 1, 0, 0},
                      AnswerCase{"I", 1, 0, 0}, AnswerCase{"i", 0, 0, 0},
                      AnswerCase{"<Esc>", 1, 1, 0}, AnswerCase{"<Esc>", 0, 0, 0},
                      AnswerCase{"<Enter> 5xs", 0, 1, 4},
                      // A key without a character arrives as 0 and then its scan code.
                      AnswerCase{"<Up><Esc>", 0, 0, 2}, AnswerCase{"<PgUp>", 1, 0, 1},
                      AnswerCase{"<Del>", 0, 1, 1}, AnswerCase{"<F1><Esc>", 1, 1, 2}),
    NamedBy<&AnswerCase::keys>());

}  // namespace
}  // namespace eprom::testing
