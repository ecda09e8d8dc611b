// A command's progress: the time left weighs each step by the counted time its bytes take, the
// bar is drawn only at settling waits and at most ten times a second, and a signal's message
// says how far the command got. Time here is the test's own, moved on by the waits.

#include "host/shell/progress_bar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "harness.h"
#include "host/shell/job_progress.h"

namespace eprom::testing {
namespace {

using Clock = JobProgress::Clock;
constexpr double kSecondsPerCount = 0.050 / 0x5100;  // the real card's

struct Captured {
  Captured() : file(open_memstream(&data, &size)) {}
  ~Captured() {
    std::fclose(file);
    std::free(data);
  }
  std::string text() {
    std::fflush(file);
    return std::string(data, size);
  }
  char* data = nullptr;
  std::size_t size = 0;
  std::FILE* file;
};

// The steps as the commands plan them: a read byte waits 0x10 counts, a programmed one its
// first Intelligent pulse (0x144) and 0x10 to settle.
ProgressStep reading(uint32_t bytes) { return {"reading", "read", 0, bytes, 0x10, false}; }
ProgressStep programming(uint32_t first, uint32_t bytes) {
  return {"programming", "programmed", first, bytes, 0x154, true};
}
ProgressStep verifying(uint32_t bytes) { return {"verifying", "verified", 0, bytes, 0x10, false}; }

// A command played through the progress as the passes and the real clock would: `now` moves
// on by each wait's counts.
struct Played {
  explicit Played(std::vector<ProgressStep> plan, ProgressView* view = nullptr)
      : steps(std::move(plan)), progress(rig.prog, view, [this] { return now; }) {
    progress.plan(steps);
  }
  void wait(uint32_t counts) {
    progress.wait(counts);
    now += std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(counts * kSecondsPerCount));
  }
  // `bytes` of step `index` from its `from`-th byte on, each taking `pulse` counts of pulses
  // (none for a read) and the settling wait.
  void run(std::size_t index, uint32_t from, uint32_t bytes, uint32_t pulse = 0) {
    if (index != current) progress.step(current = index);
    for (uint32_t i = from; i < from + bytes; ++i) {
      rig.prog.P.ADDR_CNT = static_cast<uint16_t>(steps[index].first + i);
      if (pulse != 0) wait(pulse);
      wait(0x10);
    }
  }
  Rig rig;
  std::vector<ProgressStep> steps;
  Clock::time_point now{};
  JobProgress progress;
  std::size_t current = ~std::size_t{0};
};

constexpr uint32_t kThreePulses = 0x144 + 0x288 + 0x510 + 2 * 0x10;  // with the settles between

TEST(JobProgress, TheTimeLeftWeighsEachStepByItsCountedTime) {
  const struct {
    const char* name;
    std::vector<ProgressStep> plan;
    void (*play)(Played&);
    double seconds_left;  // what the rest will take on the real card
    double share;
  } cases[] = {
      // 0x10000 bytes read (2.5 s) of a 27512 program: the programming and verify to come take
      // 0x10000 * (0x154 + 0x10) counts, 56 s, where bytes alone made it 5 s.
      {"a 27512's program, the read done",
       {reading(0x10000), programming(0, 0x10000), verifying(0x10000)},
       [](Played& p) { p.run(0, 0, 0x10000); },
       0x10000 * (0x154 + 0x10) * kSecondsPerCount,
       0x10 / (0x10 + 0x154 + 0x10 * 1.0)},
      {"halfway through its programming",
       {reading(0x10000), programming(0, 0x10000), verifying(0x10000)},
       [](Played& p) {
         p.run(0, 0, 0x10000);
         p.run(1, 0, 0x8000, 0x144);
       },
       (0x8000 * 0x154 + 0x10000 * 0x10) * kSecondsPerCount,
       (0x10000 * 0x10 + 0x8000 * 0x154) / (0x10000 * (0x10 + 0x154 + 0x10) * 1.0)},
      // Bytes that need three pulses each: the rest of the step is reckoned at three.
      {"bytes that take three pulses",
       {reading(0x2000), programming(0, 0x2000), verifying(0x2000)},
       [](Played& p) {
         p.run(0, 0, 0x2000);
         p.run(1, 0, 0x1000, kThreePulses);
       },
       (0x1000 * (kThreePulses + 0x10) + 0x2000 * 0x10) * kSecondsPerCount,
       (0x2000 * 0x10 + 0x1000 * (kThreePulses + 0x10)) /
           ((0x2000 * 0x10 + 0x2000 * (kThreePulses + 0x10) + 0x2000 * 0x10) * 1.0)},
      // A later run is reckoned at what the runs before it have taken.
      {"the second run after a slow first",
       {reading(0x2000), programming(0, 0x800), programming(0x1000, 0x800), verifying(0x2000)},
       [](Played& p) {
         p.run(0, 0, 0x2000);
         p.run(1, 0, 0x800, kThreePulses);
         p.progress.step(p.current = 2);
       },
       (0x800 * (kThreePulses + 0x10) + 0x2000 * 0x10) * kSecondsPerCount,
       (0x2000 * 0x10 + 0x800 * (kThreePulses + 0x10)) /
           ((0x4000 * 0x10 + 0x1000 * (kThreePulses + 0x10)) * 1.0)},
      {"a read halfway",
       {reading(0x8000)},
       [](Played& p) { p.run(0, 0, 0x4000); },
       0x4000 * 0x10 * kSecondsPerCount,
       0.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Played played(c.plan);
    c.play(played);
    const ProgressReport report = played.progress.report();
    ASSERT_TRUE(report.seconds_left.has_value());
    EXPECT_NEAR(*report.seconds_left, c.seconds_left, c.seconds_left * 0.01);
    EXPECT_NEAR(report.share, c.share, 0.01);
  }
}

TEST(JobProgress, ASignalsMessageSaysHowFarTheCommandGot) {
  const struct {
    const char* name;
    void (*play)(Played&);
    const char* how_far;
  } cases[] = {
      {"before the first step", [](Played&) {}, ""},
      {"reading", [](Played& p) { p.run(0, 0, 0x1234); },
       "while reading 0x0000-0x7FFF: the last byte read 0x1232"},
      {"at a run's first byte",
       [](Played& p) {
         p.run(0, 0, 0x8000);
         p.run(1, 0, 1, 0x144);
       },
       "while programming 0x1000-0x1FFF, before its first byte"},
      {"programming",
       [](Played& p) {
         p.run(0, 0, 0x8000);
         p.run(1, 0, 0x35, 0x144);
       },
       "while programming 0x1000-0x1FFF: the last byte programmed 0x1033"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Played played({reading(0x8000), programming(0x1000, 0x1000)});
    c.play(played);
    EXPECT_EQ(played.progress.how_far(), c.how_far);
  }
}

TEST(ProgressBar, DrawsAtSettlingWaitsAtMostTenTimesASecond) {
  Captured out;
  ProgressBar bar(out.file);
  Played played({reading(0x8000), programming(0x1000, 0x1000), verifying(0x8000)}, &bar);
  played.run(0, 0, 0x8000);  // 1.26 s of reads, the bar drawn at most ten times a second
  const std::string reads = out.text();
  EXPECT_NE(reads.find("\rreading      0x"), std::string::npos) << reads;
  EXPECT_LE(std::count(reads.begin(), reads.end(), '\r'), 13) << reads;
  played.progress.step(1);
  played.rig.prog.P.ADDR_CNT = 0x1800;
  played.now += std::chrono::milliseconds(120);
  played.progress.wait(0x144);
  EXPECT_EQ(out.text(), reads) << "never at a program pulse";
  played.progress.wait(0x10);
  const std::string drawn = out.text().substr(reads.size());
  EXPECT_EQ(drawn.rfind("\rprogramming  0x1800 [", 0), 0u) << drawn;
  EXPECT_NE(drawn.find("B/s"), std::string::npos) << drawn;
  EXPECT_NE(drawn.find(" left"), std::string::npos) << drawn;
  for (int i = 0; i < 1000; ++i) played.progress.wait(0x10);
  EXPECT_EQ(out.text().size(), reads.size() + drawn.size()) << "not again within 0.1 s";
  played.progress.finished(Outcome::kOk);
  EXPECT_EQ(out.text().substr(reads.size() + drawn.size()), "\r\033[K") << "cleared at the end";
}

TEST(ProgressBar, NothingInTheFirstTenthOfASecond) {
  Captured out;
  ProgressBar bar(out.file);
  Played played({reading(0x100)}, &bar);
  played.run(0, 0, 0x100);  // 0.04 s
  played.progress.finished(Outcome::kOk);
  EXPECT_EQ(out.text(), "");
}

}  // namespace
}  // namespace eprom::testing
