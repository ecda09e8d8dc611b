#pragma once
// Counted waits in real time: one count lasts 50 ms / 0x5100 (about 2.41 us), so the Standard
// pulse of 0x5100 counts is the 50 ms the parts' data sheets ask for.

#include <chrono>
#include <cstdint>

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

class RealClock final : public Clock {
 public:
  RealClock();
  // Busy-waits on the monotonic clock: never shorter than asked, as a short program pulse
  // leaves a cell under-programmed. It may run longer when the system takes the processor.
  void wait(uint32_t counts) override;
  uint64_t now() const override;

 private:
  std::chrono::steady_clock::time_point start_;
};

}  // namespace eprom
