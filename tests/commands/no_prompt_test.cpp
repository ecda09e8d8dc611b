// A command asks the person nothing: each job runs to its verdict with an empty key script,
// through the stops where the menu would wait for a key (cells that differ, a byte given up, a
// printer that refuses).

#include <gtest/gtest.h>

#include <functional>

#include "commands/jobs.h"
#include "sim_rig.h"

namespace eprom::testing {
namespace {

// Throws away what it is told and returns an empty record: these tests judge a job by its result
// alone.
struct NoRecords final : StepRecorder {
  void operation_begins(Operation) override {}
  void operation_ends() override {}
  JobRecord last_record() override { return {}; }
};

// Sets every cell, those holding 0xFF included, so the image has no gaps without data.
Image image_of(const std::vector<uint8_t>& bytes) {
  Image image(static_cast<uint32_t>(bytes.size()));
  for (uint32_t a = 0; a < bytes.size(); ++a) image.set(a, bytes[a]);
  return image;
}

struct JobCase {
  const char* name;
  const char* chip;
  bool erased;  // the part is all 0xFF, else the pattern
  std::function<JobResult(JobContext&, const EpromType&)> job;
  int status;
  const char* error;  // the start of what standard error gets, if anything
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of JobCase.
// Without it a failing case would be shown as raw bytes.
void PrintTo(const JobCase& c, std::ostream* os) { *os << c.name; }

class NoPrompt : public ::testing::TestWithParam<JobCase> {};

TEST_P(NoPrompt, EachJobRunsToItsVerdictWithoutAKey) {
  const JobCase& c = GetParam();
  SimRig rig(c.chip);
  rig.insert(c.erased ? std::vector<uint8_t>(0x2000, 0xFF) : pattern(0x2000));
  // With no keys scripted, a job that asks for one throws, which the ASSERT_NO_THROW below turns
  // into a failure.
  rig.keys("");
  NoRecords records;
  JobContext ctx{rig.prog, records, nullptr};
  JobResult result;
  ASSERT_NO_THROW(result = c.job(ctx, *find_eprom_type("2764"))) << "a key was asked for";
  EXPECT_EQ(result.status, c.status);
  // An expected error is compared by its start and must be the only one. An empty string means
  // that the job may report no error at all.
  if (c.error[0] != '\0') {
    ASSERT_EQ(result.errors.size(), 1u);
    EXPECT_EQ(result.errors[0].rfind(c.error, 0), 0u) << result.errors[0];
  } else {
    EXPECT_TRUE(result.errors.empty());
  }
}

// Both are defined at namespace scope because the jobs below are lambdas without captures. They
// must differ from each other, or the verify case would find nothing wrong.
const Image kPatternImage = image_of(pattern(0x2000));
const Image kOtherImage = image_of(pattern(0x2000, 1));

// The blank case counts 8160 of the part's 8192 cells, as the other 32 hold 0xFF in the pattern
// and pass for blank. The last argument makes each name part of a test's name, so names must be
// unique and have no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Jobs, NoPrompt,
    ::testing::Values(JobCase{"Read", "2764", false,
                              [](JobContext& ctx, const EpromType& t) { return job_read(ctx, t); },
                              kStatusGood, ""},
                      JobCase{"BlankOfAFullPart", "2764", false,
                              [](JobContext& ctx, const EpromType& t) { return job_blank(ctx, t); },
                              kStatusPartFailed,
                              "blank 2764: not blank: 8160 cells differ\nfirst 0x0000 (part 00, "
                              "blank FF), last 0x1FFF (part 8F, blank FF)"},
                      JobCase{"VerifyOfAnotherImage", "2764", false,
                              [](JobContext& ctx, const EpromType& t) {
                                return job_verify(ctx, t, kOtherImage);
                              },
                              kStatusPartFailed, "verify 2764 with : "},
                      JobCase{"ProgramWithADeadCell", "2764,dead=0x0100", true,
                              [](JobContext& ctx, const EpromType& t) {
                                // The part starts erased, so the dead cell is what stops this job;
                                // it must end with a verdict where the menu would wait for a key.
                                return job_program(ctx, t, kPatternImage, {});
                              },
                              kStatusPartFailed, "program 2764: programming failed at 0x0100"},
                      JobCase{"ListToAPrinterThatRefuses", "2764", false,
                              [](JobContext& ctx, const EpromType& t) { return job_list(ctx, t); },
                              kStatusPartFailed, "list 2764: printer not on line"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace eprom::testing
