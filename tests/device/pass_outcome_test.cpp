// The passes called without their prompts, as the shell's commands call them: no key is read,
// and each gives its caller how it ended, leaving PARMS' outcome to the menu's routines.

#include <gtest/gtest.h>

#include "device/card_control.h"
#include "device/passes.h"
#include "device/programming.h"
#include "hardcopy/listing.h"
#include "sim_rig.h"

namespace eprom::testing {
namespace {

using Routine = void (*)(Program&);
using Pass = PassOutcome (*)(Program&);

struct OutcomeCase {
  const char* name;
  const char* chip;
  Pass pass;
  std::vector<std::pair<uint16_t, uint8_t>> part_faults;  // cells that differ from the buffer
  Outcome outcome;
  uint32_t mismatches;
  MismatchCell first, last;
  ProgramFailure failure;
};

void PrintTo(const OutcomeCase& c, std::ostream* os) { *os << c.name; }

class PassOutcomes : public ::testing::TestWithParam<OutcomeCase> {};

// The buffer holds the pattern and the part the pattern with the faults (the blank check's part
// is all 0xFF with the faults; the programming's is erased, with its 0x0123 dead).
TEST_P(PassOutcomes, TheCallerReadsHowThePassEndedWithoutAKeyRead) {
  const OutcomeCase& c = GetParam();
  SimRig rig(c.chip);
  const bool blank = c.pass == blank_pass;
  const bool programs = c.pass == program_pass;
  std::vector<uint8_t> part =
      blank || programs ? std::vector<uint8_t>(0x2000, 0xFF) : pattern(0x2000);
  for (const auto& [address, value] : c.part_faults) part[address] = value;
  rig.insert(part);
  const auto buffer = pattern(0x2000);
  std::copy(buffer.begin(), buffer.end(), rig.prog.BUFFER.begin());
  rig.prog.P.at_mismatch = AtMismatch::kGoOn;
  rig.prog.P.outcome = ended(Outcome::kFileError);  // left by an earlier routine
  if (programs) {
    rig.prog.P.START_ADDR = 0x0120;
    rig.prog.P.BUFSIZE = 0x10;
  }

  PassOutcome got;
  ASSERT_TRUE(rig.call(
      [&c, &got](Program& prog) {
        INIT_ROM(prog);
        got = c.pass(prog);
      },
      ""))
      << "the pass asked for a key";
  EXPECT_EQ(rig.prog.P.outcome.outcome, Outcome::kFileError) << "the pass left PARMS alone";
  EXPECT_EQ(got.outcome, c.outcome);
  EXPECT_EQ(got.mismatches, c.mismatches);
  if (c.mismatches > 0) {
    EXPECT_EQ(got.first.address, c.first.address);
    EXPECT_EQ(got.first.part, c.first.part);
    EXPECT_EQ(got.first.buffer, c.first.buffer);
    EXPECT_EQ(got.last.address, c.last.address);
    EXPECT_EQ(got.last.part, c.last.part);
    EXPECT_EQ(got.last.buffer, c.last.buffer);
  }
  if (c.outcome == Outcome::kFailed) {
    EXPECT_EQ(got.failure.address, c.failure.address);
    EXPECT_EQ(got.failure.wanted, c.failure.wanted);
    EXPECT_EQ(got.failure.read_back, c.failure.read_back);
    EXPECT_EQ(rig.card.contents()[0x0124], 0xFF) << "nothing after the failing byte";
  }
  EXPECT_EQ(rig.prog.P.ADDR_CNT, 0) << "the pass ends with the card reset";
}

const std::vector<uint8_t> kPattern = pattern(0x2000);

INSTANTIATE_TEST_SUITE_P(
    Cases, PassOutcomes,
    ::testing::Values(
        OutcomeCase{"VerifyOfAMatchingPart", "2764", verify_pass, {}, Outcome::kOk, 0, {}, {}, {}},
        OutcomeCase{"VerifyGoesOnToTheLastDifferingCell",
                    "2764",
                    verify_pass,
                    {{0x0010, 0x00}, {0x0800, 0x01}, {0x1FFF, 0x02}},
                    Outcome::kMismatch,
                    3,
                    {0x0010, 0x00, kPattern[0x0010]},
                    {0x1FFF, 0x02, kPattern[0x1FFF]},
                    {}},
        OutcomeCase{"BlankCheckExpectsFF",
                    "2764",
                    blank_pass,
                    {{0x0003, 0x7F}},
                    Outcome::kMismatch,
                    1,
                    {0x0003, 0x7F, 0xFF},
                    {0x0003, 0x7F, 0xFF},
                    {}},
        OutcomeCase{"ReadHasNothingToCompare",
                    "2764",
                    read_pass,
                    {{0x0003, 0x7F}},
                    Outcome::kOk,
                    0,
                    {},
                    {},
                    {}},
        OutcomeCase{"ProgrammingGivesUpADeadCell",
                    "2764,dead=0x0123",
                    program_pass,
                    {},
                    Outcome::kFailed,
                    0,
                    {},
                    {},
                    {0x0123, kPattern[3], 0xFF}}),
    [](const auto& info) { return std::string(info.param.name); });

// Esc at either prompt of the menu's routines abandons them; a pass that then runs on its own
// starts afresh.
TEST(PassOutcomes, EscAtAPromptAbandonsAndTheNextPassStartsAfresh) {
  for (const auto& [routine, keys] :
       std::vector<std::pair<Routine, const char*>>{{EPROM_BUF, "<Esc>"},
                                                    {H_COPY, "<Esc>"},
                                                    {BURN_EPROM, "<Esc>"},
                                                    {BURN_EPROM, "<Enter><Esc>"}}) {
    SimRig rig;
    ASSERT_TRUE(rig.call(routine, keys));
    EXPECT_EQ(rig.prog.P.outcome.outcome, Outcome::kAbandoned) << keys;
    INIT_ROM(rig.prog);
    EXPECT_EQ(read_pass(rig.prog).outcome, Outcome::kOk);
  }
}

}  // namespace
}  // namespace eprom::testing
