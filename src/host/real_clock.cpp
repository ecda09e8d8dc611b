/*
 * Turns counts into steady-clock time and back at 50,000,000 ns to 0x5100 counts, rounding waits
 * up and readings down.
 */
#include "host/real_clock.h"

#include <memory>

#include "host/bindings.h"

namespace eprom {

using std::chrono::nanoseconds;
using std::chrono::steady_clock;

RealClock::RealClock() : start_(steady_clock::now()) {}

// One count is about 2411.27 ns, so it waits 2412; zero counts return at once.
void RealClock::wait(uint32_t counts) {
  // Round the length up to whole nanoseconds so that the wait is never short.
  const auto ns =
      (static_cast<nanoseconds::rep>(counts) * kNanosPerCount50ms + kCountsPer50ms - 1) /
      kCountsPer50ms;
  const auto deadline = steady_clock::now() + nanoseconds(ns);
  while (steady_clock::now() < deadline) {
  }
}

uint64_t RealClock::now() const {
  const auto ns = std::chrono::duration_cast<nanoseconds>(steady_clock::now() - start_).count();
  // Multiplying before dividing keeps the fraction: 2412 ns gives 1 count, 2411 gives 0.
  return static_cast<uint64_t>(ns * kCountsPer50ms / kNanosPerCount50ms);
}

std::unique_ptr<Clock> make_clock(bool real_time) {
  if (real_time) return std::make_unique<RealClock>();
  return std::make_unique<VirtualClock>();
}

}  // namespace eprom
