#include "host/clock/real_clock.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <vector>

#include "host/launch/command_table.h"
#include "host/options/command_help.h"
#include "host/options/options.h"
#include "host/script/script_keyboard.h"
#include "host/terminal/key_wait_keyboard.h"

namespace eprom::testing {
namespace {

using std::chrono::hours;
using std::chrono::microseconds;
using std::chrono::milliseconds;
using std::chrono::nanoseconds;
using TimePoint = SleepCalls::TimePoint;

TEST(RealClock, AWaitIsNeverShorterThanItsCountsAndAtMostANanosecondLonger) {
  // One count is 50 ms / 0x5100 = 2411.265... ns.
  const struct {
    uint32_t counts;
    int64_t ns;
  } cases[] = {
      {1, 2412},
      {0x10, 38581},
      {0xA2, 390625},
      {0x144, 781250},
      {0x5100, 50'000'000},
      {0xFFFF, 158'022'281},
      {0xFFFFFFFFu, 10'356'306'170'429},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(wait_length(c.counts), nanoseconds(c.ns)) << c.counts;
    const auto exact = static_cast<long double>(c.counts) * 50'000'000.0L / 0x5100;
    EXPECT_GE(static_cast<long double>(c.ns), exact) << c.counts;
    EXPECT_LT(static_cast<long double>(c.ns), exact + 1) << c.counts;
  }
}

TEST(RealClock, CountsOfElapsedTimeHoldForMonthsOfUptime) {
  EXPECT_EQ(counts_in(nanoseconds(2411)), 0u);
  EXPECT_EQ(counts_in(nanoseconds(2412)), 1u);
  EXPECT_EQ(counts_in(milliseconds(50)), 0x5100u);
  EXPECT_EQ(counts_in(hours(24 * 365)), 365ull * 24 * 3600 * 20 * 0x5100);
  EXPECT_EQ(counts_in(nanoseconds(-5)), 0u);
  for (const uint32_t counts : {1u, 0x10u, 0x144u, 0x5100u, 0xFFFFu})
    EXPECT_EQ(counts_in(wait_length(counts)), counts) << counts;
}

// Time that moves on by `step` at every reading and to a sleep's end (plus `late`) at every
// sleep; it remembers every wait's span and every sleep.
struct FakeTime {
  TimePoint t{};
  nanoseconds step{100};
  nanoseconds late{0};
  std::vector<TimePoint> sleeps;
};

class FakeSleep final : public SleepCalls {
 public:
  explicit FakeSleep(FakeTime& time) : time_(time) {}
  TimePoint now() const override { return time_.t += time_.step; }
  void sleep_until(TimePoint when) override {
    time_.sleeps.push_back(when);
    time_.t = std::max(time_.t, when + time_.late);
  }

 private:
  FakeTime& time_;
};

struct SchedulingLog {
  int locks = 0;
  int enters = 0;
  int leaves = 0;
  bool refuse = false;
  FakeTime* time = nullptr;
  nanoseconds cost{0};  // what locking the memory and taking the scheduling each take

  void spend() const {
    if (time != nullptr) time->t += cost;
  }
};

class FakeScheduling final : public PassScheduling {
 public:
  explicit FakeScheduling(SchedulingLog& log) : log_(log) {}
  void lock_memory() override {
    ++log_.locks;
    log_.spend();
  }
  bool enter() override {
    ++log_.enters;
    log_.spend();
    return !log_.refuse;
  }
  void leave() override { ++log_.leaves; }

 private:
  SchedulingLog& log_;
};

struct ClockRig {
  FakeTime time;
  SchedulingLog log{.time = &time};
  RealClock clock{std::make_unique<FakeSleep>(time), std::make_unique<FakeScheduling>(log),
                  microseconds(100)};

  // Waits and gives how long the wait took on the fake time, and the sleeps it made.
  nanoseconds timed_wait(uint32_t counts, std::vector<TimePoint>& sleeps) {
    time.sleeps.clear();
    const TimePoint begin = time.t;
    clock.wait(counts);
    sleeps = time.sleeps;
    return time.t - begin;
  }
};

TEST(RealClock, SleepsToTheMarginBeforeALongWaitAndSpinsTheRest) {
  const struct {
    const char* what;
    uint32_t counts;
    nanoseconds late;      // how late a sleep ends
    int sleeps;            // sleeps made by the wait
    nanoseconds slept_to;  // how far into the wait the sleep was to end
  } cases[] = {
      {"first Intelligent pulse", 0x144, nanoseconds(0), 1, nanoseconds(781250 - 100'000)},
      {"Standard pulse: the longer margin", 0x5100, nanoseconds(0), 1,
       nanoseconds(50'000'000 - 400'000)},
      {"a sleep that ends within the margin", 0x144, microseconds(60), 1,
       nanoseconds(781250 - 100'000)},
      {"a sleep that ends past the deadline", 0x144, microseconds(300), 1,
       nanoseconds(781250 - 100'000)},
      {"settling wait, shorter than the margin", 0x10, nanoseconds(0), 0, nanoseconds(0)},
      {"just over the margin", 42, nanoseconds(0), 1, nanoseconds(101'274 - 100'000)},
  };
  for (const auto& c : cases) {
    ClockRig rig;
    rig.time.late = c.late;
    rig.clock.wait(1);                                   // the pass is under way
    const TimePoint begin = rig.time.t + rig.time.step;  // the wait's own first reading
    std::vector<TimePoint> sleeps;
    const nanoseconds took = rig.timed_wait(c.counts, sleeps);
    EXPECT_GE(took, wait_length(c.counts)) << c.what << ": never short";
    ASSERT_EQ(sleeps.size(), static_cast<std::size_t>(c.sleeps)) << c.what;
    if (c.sleeps > 0) {
      EXPECT_EQ(sleeps[0] - begin, c.slept_to) << c.what;
    }
    // Spinning ends at the first reading past the deadline.
    EXPECT_LE(took, std::max(wait_length(c.counts), c.slept_to + c.late) + 2 * rig.time.step)
        << c.what;
  }
}

TEST(RealClock, ARunOfShortWaitsSleepsOneOfThemAtLeastEveryTenMilliseconds) {
  ClockRig rig;
  rig.clock.wait(1);  // the pass is under way
  TimePoint last_sleep_end = rig.time.t;
  int sleeps = 0;
  for (int i = 0; i < 2000; ++i) {  // 77 ms of settling waits
    std::vector<TimePoint> made;
    const TimePoint begin = rig.time.t;
    const nanoseconds took = rig.timed_wait(0x10, made);
    EXPECT_GE(took, wait_length(0x10));
    if (made.empty()) continue;
    ++sleeps;
    ASSERT_EQ(made.size(), 1U);
    EXPECT_EQ(made[0], begin + rig.time.step + wait_length(0x10)) << "it sleeps to its end";
    EXPECT_LE(begin - last_sleep_end, RealClock::kLongestRun + wait_length(0x10));
    last_sleep_end = rig.time.t;
  }
  EXPECT_GE(sleeps, 7);
}

TEST(RealClock, APassLeavesATenthOfItsProcessorToOthersAndOnlySettlingWaitsRest) {
  const struct {
    const char* what;
    std::vector<uint32_t> waits;  // repeated for a second
    bool rests;                   // a settling wait sleeps past its end
  } cases[] = {
      {"a reading pass: settling waits only", {0x10}, true},
      {"a programming pass: each pulse sleeps", {0x144, 0x10}, false},
  };
  for (const auto& c : cases) {
    ClockRig rig;
    rig.clock.wait(1);  // the pass is under way
    const TimePoint start = rig.time.t;
    nanoseconds slept{0};
    bool rested = false;
    for (std::size_t i = 0; rig.time.t - start < milliseconds(1000); ++i) {
      const uint32_t counts = c.waits[i % c.waits.size()];
      std::vector<TimePoint> made;
      const TimePoint begin = rig.time.t + rig.time.step;  // the wait's own first reading
      const nanoseconds took = rig.timed_wait(counts, made);
      ASSERT_GE(took, wait_length(counts)) << c.what;
      if (made.empty()) continue;
      slept += made[0] - begin;
      if (made[0] > begin + wait_length(counts)) {
        rested = true;
        EXPECT_EQ(counts, 0x10u) << c.what << ": a pulse never rests";
        EXPECT_LE(made[0] - begin, RealClock::kRestWindow / (RealClock::kRestShare - 1)) << c.what;
      }
    }
    EXPECT_EQ(rested, c.rests) << c.what;
    // Every window but the last, unfinished one gave the others their share.
    EXPECT_GE(slept, (rig.time.t - start - RealClock::kRestWindow) / RealClock::kRestShare)
        << c.what;
  }
}

TEST(RealClock, APassHoldsRealTimeSchedulingFromItsFirstWaitToTheNextKeyWait) {
  ClockRig rig;
  ObservedClock observed(rig.clock);
  ScriptKeyboard script({KeyPress{'p', 0}, KeyPress{' ', 0x39}});
  NoPrinter printer;
  KeyWaitKeyboard keyboard(script, printer, observed);

  keyboard.read_key();
  EXPECT_EQ(rig.log.locks, 1) << "the memory locked when the key comes, before any pulse";
  EXPECT_EQ(rig.log.enters, 0) << "what runs before the pass runs as everything else";
  observed.wait(0x144);
  observed.wait(0x10);
  EXPECT_EQ(rig.log.enters, 1);
  EXPECT_EQ(rig.log.locks, 1);
  EXPECT_EQ(rig.log.leaves, 0);
  keyboard.read_key();
  EXPECT_EQ(rig.log.leaves, 1) << "given up for the key wait";
  EXPECT_EQ(rig.log.locks, 2);
  observed.rest();
  observed.rest();
  EXPECT_EQ(rig.log.leaves, 2) << "given up once";
  observed.wait(0x10);
  EXPECT_EQ(rig.log.enters, 2) << "a wait with no key before it takes it itself";
  EXPECT_EQ(rig.log.locks, 3);
}

TEST(RealClock, TakingRealTimeSchedulingIsPartOfAPulseNotAddedToIt) {
  // The first wait of a pass with no key before it locks the memory and takes the scheduling.
  for (const uint32_t counts : {0x144u, 0x5100u}) {
    ClockRig rig;
    rig.log.cost = microseconds(40);
    std::vector<TimePoint> sleeps;
    const nanoseconds took = rig.timed_wait(counts, sleeps);
    EXPECT_EQ(rig.log.enters, 1);
    EXPECT_GE(took, wait_length(counts)) << counts;
    EXPECT_LE(took, wait_length(counts) + 2 * rig.time.step) << counts;
  }
}

TEST(RealClock, WaitsKeepTheirLengthWhereRealTimeSchedulingIsRefused) {
  ClockRig rig;
  rig.log.refuse = true;
  rig.clock.wait(1);  // the pass is under way
  std::vector<TimePoint> sleeps;
  EXPECT_GE(rig.timed_wait(0x144, sleeps), wait_length(0x144));
  EXPECT_EQ(sleeps.size(), 1U);
}

TEST(FifoScheduling, ARefusalSaysWhatHelpSays) {
  std::string help;
  for (const char ch : usage_text(command_table())) {  // the lines of --help run on as one
    const bool blank = ch == ' ' || ch == '\n';
    if (!blank || (!help.empty() && help.back() != ' ')) help += blank ? ' ' : ch;
  }
  EXPECT_NE(help.find(kRealTimeSchedulingWords), std::string::npos) << help;
}

// The process's own scheduling: real time inside a pass where it may, normal after it.
// The scheduling policy a child started now would run under.
int policy_of_a_child() {
  const pid_t child = fork();
  if (child == 0) _exit(sched_getscheduler(0));
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(FifoScheduling, ReturnsToNormalSchedulingAfterAPassAndStartsNoChildUnderRealTime) {
  ASSERT_EQ(sched_getscheduler(0), SCHED_OTHER);
  FifoScheduling scheduling;
  if (scheduling.enter()) {
    EXPECT_EQ(sched_getscheduler(0), SCHED_FIFO | SCHED_RESET_ON_FORK);
    EXPECT_EQ(policy_of_a_child(), SCHED_OTHER) << "a printer command runs as everything else";
    EXPECT_TRUE(scheduling.enter()) << "a second enter changes nothing";
    scheduling.leave();
    EXPECT_EQ(sched_getscheduler(0), SCHED_OTHER);
    EXPECT_TRUE(scheduling.refusal().empty());
  } else {
    EXPECT_EQ(sched_getscheduler(0), SCHED_OTHER);
    EXPECT_NE(scheduling.refusal().find(kRealTimeSchedulingWords), std::string::npos)
        << scheduling.refusal();
    EXPECT_FALSE(scheduling.enter()) << "refused once, not asked again";
  }
}

}  // namespace
}  // namespace eprom::testing
