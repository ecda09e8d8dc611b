#pragma once
// Counted waits in real time: one count lasts 50 ms / 0x5100 (about 2.41 us), so the Standard
// pulse of 0x5100 counts is the 50 ms the parts' data sheets ask for.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "host/clock/pass_scheduling.h"
#include "platform/clock.h"

namespace eprom {

inline constexpr int64_t kNanosPer50ms = 50'000'000;
inline constexpr int64_t kCountsPer50ms = 0x5100;

// The length of a wait, rounded up to the next nanosecond: a wait is never short.
constexpr std::chrono::nanoseconds wait_length(uint32_t counts) {
  return std::chrono::nanoseconds(
      (static_cast<int64_t>(counts) * kNanosPer50ms + kCountsPer50ms - 1) / kCountsPer50ms);
}

// Whole counts in a span of time, for any span a clock can hold.
constexpr uint64_t counts_in(std::chrono::nanoseconds span) {
  const int64_t ns = span.count() < 0 ? 0 : span.count();
  return static_cast<uint64_t>(ns / kNanosPer50ms * kCountsPer50ms +
                               ns % kNanosPer50ms * kCountsPer50ms / kNanosPer50ms);
}

// The monotonic clock and a sleep on it; a test gives the real clock a fake.
class SleepCalls {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  virtual ~SleepCalls() = default;
  virtual TimePoint now() const = 0;
  // Sleeps until `when` (an absolute clock_nanosleep), again after a signal.
  virtual void sleep_until(TimePoint when) = 0;
};

class SystemSleep final : public SleepCalls {
 public:
  SystemSleep();  // asks for the finest timer slack the kernel gives
  TimePoint now() const override { return std::chrono::steady_clock::now(); }
  void sleep_until(TimePoint when) override;
};

class RealClock final : public Clock {
 public:
  // A wait sleeps to this much before its end and spins the rest: what a sleep may oversleep
  // under real-time scheduling on a loaded machine (`eprom_bench --benchmark_filter=Margin`
  // measures it: in a virtual machine with every processor busy, the p99.9 of how late a sleep
  // ends was 40 to 440 us, about 120 us in half the runs), bounded by what the spin costs: a
  // programming pass takes (margin + 40 us) of every 820 us of processor, a quarter at 165 us.
  // A wait shorter than this spins all through.
  static constexpr std::chrono::nanoseconds kSpinMargin = std::chrono::microseconds(150);
  // A wait longer than kLongWait (the Standard pulse) sleeps long enough for the processor to
  // go idle, and waking it from there takes longer: it spins kLongMargin (measured by
  // Pulse/20736 on an idle machine). A spin of this length costs a long wait next to nothing.
  static constexpr std::chrono::nanoseconds kLongWait = std::chrono::milliseconds(5);
  static constexpr std::chrono::nanoseconds kLongMargin = std::chrono::microseconds(400);
  // Waits one after the other without a sleep (the settling waits of a reading pass) sleep one
  // of them at least this often, so that the pass never holds a processor for long.
  static constexpr std::chrono::nanoseconds kLongestRun = std::chrono::milliseconds(10);
  // And over every kRestWindow or so a pass leaves the processor's other processes at least
  // a kRestShare-th of it: where its sleeps did not, a settling wait rests the time owed.
  // Otherwise the kernel takes that time itself (5% of each second, its deadline server for
  // normal tasks, or real-time throttling), in one piece at a moment of its own, which may
  // fall in a pulse. A programming pass sleeps far more than that and never rests.
  static constexpr std::chrono::nanoseconds kRestWindow = std::chrono::milliseconds(100);
  static constexpr int kRestShare = 10;

  // The system's clock; the process's scheduling is left alone (measurements, tests).
  RealClock();
  RealClock(std::unique_ptr<SleepCalls> calls, std::unique_ptr<PassScheduling> scheduling,
            std::chrono::nanoseconds margin = kSpinMargin);

  // Never shorter than asked, as a short program pulse leaves a cell under-programmed; it may
  // run longer when the system takes the processor or a sleep ends late.
  void wait(uint32_t counts) override;
  uint64_t now() const override;
  // A pass runs from its first wait to rest(), under real-time scheduling where the program
  // may; ready() locks the memory ahead of it.
  void ready() override;
  void rest() override;
  std::string timing_note() const override;

 private:
  std::unique_ptr<SleepCalls> calls_;
  std::unique_ptr<PassScheduling> scheduling_;
  // Sleeps from `from` until `until`, and counts it.
  void sleep(SleepCalls::TimePoint from, SleepCalls::TimePoint until);

  std::chrono::nanoseconds margin_;
  SleepCalls::TimePoint start_;
  SleepCalls::TimePoint last_sleep_;
  SleepCalls::TimePoint window_start_;  // of the rest window under way
  std::chrono::nanoseconds slept_{0};   // in it
  bool ready_ = false;
  bool in_pass_ = false;
};

}  // namespace eprom
