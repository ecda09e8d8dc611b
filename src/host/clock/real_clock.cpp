#include "host/clock/real_clock.h"

#include <memory>

#include "host/clock/clock_choice.h"

namespace eprom {

using std::chrono::steady_clock;

RealClock::RealClock() : start_(steady_clock::now()) {}

void RealClock::wait(uint32_t counts) {
  // The deadline counts from the first reading of the clock, taken after the caller has done
  // its part (the port write that starts a pulse): whatever the call costs before that
  // reading lengthens the wait, and the loop stops at the first reading past the deadline.
  const auto deadline = steady_clock::now() + wait_length(counts);
  while (steady_clock::now() < deadline) {
  }
}

uint64_t RealClock::now() const { return counts_in(steady_clock::now() - start_); }

std::unique_ptr<Clock> make_clock(bool real_time) {
  if (real_time) return std::make_unique<RealClock>();
  return std::make_unique<VirtualClock>();
}

}  // namespace eprom
