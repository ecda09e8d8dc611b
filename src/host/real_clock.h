#pragma once
// Counted waits in real time: one count lasts 50 ms / 0x5100 (about 2.41 us), so the Standard
// pulse of 0x5100 counts is the 50 ms the parts' data sheets ask for.

#include <chrono>

#include "platform/clock.h"

namespace eprom {

inline constexpr std::chrono::nanoseconds::rep kNanosPerCount50ms = 50'000'000;
inline constexpr std::chrono::nanoseconds::rep kCountsPer50ms = 0x5100;

class RealClock final : public Clock {
 public:
  RealClock();
  // Busy-waits on the monotonic clock: never shorter than asked, as a short program pulse
  // leaves a cell under-programmed.
  void wait(uint32_t counts) override;
  uint64_t now() const override;

 private:
  std::chrono::steady_clock::time_point start_;
};

}  // namespace eprom
