#include "host/clock/real_clock.h"

#include <gtest/gtest.h>

namespace eprom::testing {
namespace {

using std::chrono::hours;
using std::chrono::milliseconds;
using std::chrono::nanoseconds;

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

}  // namespace
}  // namespace eprom::testing
