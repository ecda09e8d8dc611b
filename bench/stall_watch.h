#pragma once
// The machine's own stalls, told apart from the program's lateness.
//
// StallWatch: two threads that do nothing but read the clock, under SCHED_FIFO one step below a
// pass, so that nothing of the load and nothing of the pass takes their processor. A gap
// between two of their readings is time the machine took: the host stopping the virtual
// processors, an interrupt, a kernel thread above them. Each rests 1 ms in every 10 ms (the
// kernel would otherwise take that time from it at a moment of its own, see RealClock), the
// two half a period apart, so that one of them is always reading.
//
// WatchedSleep: the system's clock and sleep as a pass uses them, noting the longest gap
// between two readings of one wait's spin, which is the same kind of stall on the pass's own
// processor.

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <thread>
#include <vector>

#include "host/clock/real_clock.h"

namespace eprom::bench {

using TimePoint = std::chrono::steady_clock::time_point;

class StallWatch {
 public:
  StallWatch();
  ~StallWatch();
  StallWatch(const StallWatch&) = delete;
  StallWatch& operator=(const StallWatch&) = delete;

  // Ends the watch; the figures below are read after it.
  void stop();
  // Both threads had real-time scheduling: without it, their gaps are other processes' turns.
  bool real_time() const { return real_time_ == kThreads; }
  // The longest gap either thread saw.
  std::chrono::nanoseconds longest() const { return longest_; }
  // The longest gap that overlaps the span from `from` to `to`.
  std::chrono::nanoseconds longest_between(TimePoint from, TimePoint to) const;

 private:
  static constexpr int kThreads = 2;
  struct Gap {
    TimePoint from;
    TimePoint to;
  };
  void watch(int index);

  const TimePoint start_;
  std::atomic<bool> stopping_{false};
  std::atomic<int> real_time_{0};
  std::vector<std::vector<Gap>> gaps_;
  std::vector<Gap> merged_;  // every thread's, in order of their ends
  std::chrono::nanoseconds longest_{0};
  std::vector<std::thread> threads_;
};

// What one wait's readings saw: the longest gap between two of them, and how late its sleep
// ended past the time asked (negative: it did not sleep).
struct WaitSeen {
  std::chrono::nanoseconds gap{0};
  std::chrono::nanoseconds woke_late{-1};
  TimePoint slept_to{};  // the end asked of its sleep
};

class WatchedSleep final : public SleepCalls {
 public:
  TimePoint now() const override;
  void sleep_until(TimePoint when) override;
  // What was seen since the last call; starts the next wait's watch.
  WaitSeen take();

 private:
  SystemSleep system_;
  mutable TimePoint last_{};
  mutable WaitSeen seen_;
  mutable bool slept_ = true;  // the next reading follows a sleep, not another reading
};

// How late each wait ended beyond its exact length, and how much of that the machine took.
struct TimedWaits {
  std::vector<double> over;      // ns beyond the exact length
  std::vector<TimePoint> begin;  // when each wait began and ended
  std::vector<TimePoint> end;
  std::vector<double> own_gap;    // the longest gap in the wait's own readings, ns
  std::vector<double> woke_late;  // how late the waits that slept woke, ns
  std::size_t rests = 0;          // waits that slept past their end on purpose (RealClock)
  explicit TimedWaits(std::size_t n);
  void add(TimePoint from, TimePoint to, double nominal_ns, const WaitSeen& seen);
};

// The overshoot counters (report_overshoot); `wake_p99.9` and `wake_max`, how late the sleeps
// of the waits ended past the time asked (the spin margin must cover that); `rests`, the
// settling waits that rested past their end to leave the processor its share; and with the
// watch: `stall`, the longest gap it saw during the run, and `ours_p99.9`, `ours_max`: what is
// left of each wait's overshoot once the longest stall that overlapped it (the watch's, or its
// own spin's) is taken off, the lateness that the machine's stalls do not explain.
void report_waits(benchmark::State& state, TimedWaits& waits, StallWatch* watch);

}  // namespace eprom::bench
