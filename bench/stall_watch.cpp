#include "stall_watch.h"

#include <benchmark/benchmark.h>
#include <sched.h>

#include <algorithm>
#include <utility>

#include "bench_support.h"
#include "host/clock/pass_scheduling.h"

namespace eprom::bench {

namespace {

using std::chrono::duration;
using std::chrono::steady_clock;
using namespace std::chrono_literals;

// A gap shorter than this is the reading itself and the odd cache miss.
constexpr auto kGap = 2us;
// A sleep asked to end this far past its wait's end is a rest.
constexpr auto kRested = 10us;
constexpr auto kPeriod = 10ms;
constexpr auto kRest = 1ms;
// Room for a gap every 10 us of a long run, made before the run so that none is allocated in it.
constexpr std::size_t kMostGaps = 1 << 18;

double ns_of(std::chrono::nanoseconds span) { return static_cast<double>(span.count()); }

}  // namespace

StallWatch::StallWatch() : start_(steady_clock::now()), gaps_(kThreads) {
  // Touched ahead: a page first met during the run would wait for the mapping's lock, which
  // the pass's mlockall holds.
  for (auto& gaps : gaps_) {
    gaps.resize(kMostGaps);
    gaps.clear();
  }
  for (int i = 0; i < kThreads; ++i) threads_.emplace_back([this, i] { watch(i); });
}

StallWatch::~StallWatch() { stop(); }

void StallWatch::watch(int index) {
  sched_param fifo{};
  fifo.sched_priority = kPassPriority - 1;
  if (sched_setscheduler(0, SCHED_FIFO, &fifo) == 0) ++real_time_;
  std::vector<Gap>& gaps = gaps_[static_cast<std::size_t>(index)];
  SystemSleep sleep;
  TimePoint rest = start_ + kPeriod / kThreads * index + kRest;
  TimePoint last = steady_clock::now();
  while (!stopping_.load(std::memory_order_relaxed)) {
    const TimePoint now = steady_clock::now();
    if (now - last > kGap && gaps.size() < gaps.capacity()) gaps.push_back({last, now});
    last = now;
    if (now >= rest) {
      sleep.sleep_until(rest + kRest);
      rest += kPeriod;
      last = steady_clock::now();
    }
  }
}

void StallWatch::stop() {
  if (threads_.empty()) return;
  stopping_ = true;
  for (auto& thread : threads_) thread.join();
  threads_.clear();
  for (const auto& gaps : gaps_) merged_.insert(merged_.end(), gaps.begin(), gaps.end());
  std::sort(merged_.begin(), merged_.end(), [](const Gap& a, const Gap& b) { return a.to < b.to; });
  for (const Gap& gap : merged_) longest_ = std::max(longest_, gap.to - gap.from);
}

std::chrono::nanoseconds StallWatch::longest_between(TimePoint from, TimePoint to) const {
  // In order of their ends: from the first that ends after `from` to the last that could begin
  // before `to`.
  auto it = std::lower_bound(merged_.begin(), merged_.end(), from,
                             [](const Gap& gap, TimePoint t) { return gap.to < t; });
  std::chrono::nanoseconds most{0};
  for (; it != merged_.end() && it->to < to + longest_; ++it)
    if (it->from < to) most = std::max(most, std::min(it->to, to) - std::max(it->from, from));
  return most;
}

TimePoint WatchedSleep::now() const {
  const TimePoint t = system_.now();
  if (!slept_) seen_.gap = std::max(seen_.gap, std::chrono::nanoseconds(t - last_));
  slept_ = false;
  last_ = t;
  return t;
}

void WatchedSleep::sleep_until(TimePoint when) {
  system_.sleep_until(when);
  seen_.woke_late = system_.now() - when;
  seen_.slept_to = when;
  slept_ = true;
}

WaitSeen WatchedSleep::take() {
  slept_ = true;
  return std::exchange(seen_, WaitSeen{});
}

TimedWaits::TimedWaits(std::size_t n) {
  // Sized and touched ahead, so that no page is first met during the run.
  over.assign(n, 0);
  begin.assign(n, {});
  end.assign(n, {});
  own_gap.assign(n, 0);
  woke_late.assign(n, 0);
  over.clear();
  begin.clear();
  end.clear();
  own_gap.clear();
  woke_late.clear();
}

void TimedWaits::add(TimePoint from, TimePoint to, double nominal_ns, const WaitSeen& seen) {
  over.push_back(duration<double, std::nano>(to - from).count() - nominal_ns);
  begin.push_back(from);
  end.push_back(to);
  own_gap.push_back(ns_of(seen.gap));
  if (seen.woke_late.count() < 0) return;
  woke_late.push_back(ns_of(seen.woke_late));
  // Past its end by more than the call takes to read the clock.
  if (duration<double, std::nano>(seen.slept_to - from).count() > nominal_ns + ns_of(kRested))
    ++rests;
}

void report_waits(benchmark::State& state, TimedWaits& waits, StallWatch* watch) {
  std::vector<double> ours;
  if (watch != nullptr) {
    watch->stop();
    if (watch->real_time()) {
      state.counters["stall"] = ns_of(watch->longest());
      ours.reserve(waits.over.size());
      for (std::size_t i = 0; i < waits.over.size(); ++i) {
        const double machine =
            std::max(ns_of(watch->longest_between(waits.begin[i], waits.end[i])), waits.own_gap[i]);
        ours.push_back(std::max(0.0, waits.over[i] - machine));
      }
      std::sort(ours.begin(), ours.end());
      if (!ours.empty()) {
        state.counters["ours_p99.9"] = quantile(ours, 0.999);
        state.counters["ours_max"] = ours.back();
      }
    }
  }
  if (!waits.woke_late.empty()) {
    std::sort(waits.woke_late.begin(), waits.woke_late.end());
    state.counters["wake_p99.9"] = quantile(waits.woke_late, 0.999);
    state.counters["wake_max"] = waits.woke_late.back();
  }
  state.counters["rests"] = static_cast<double>(waits.rests);
  report_overshoot(state, waits.over);
}

}  // namespace eprom::bench
