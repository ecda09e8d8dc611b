// The job record's times: ISO 8601 UTC to the millisecond, on either side of 1970, past the
// January 2038 that a 32-bit time_t ends at, and over leap days.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "record/record_json.h"

namespace eprom {
namespace {

TEST(IsoTime, TellsTheMillisecondInUtcOverTheCalendarsEdges) {
  const struct {
    long long ms;  // since 1970-01-01T00:00:00Z
    const char* text;
  } cases[] = {
      {0, "1970-01-01T00:00:00.000Z"},
      {-1, "1969-12-31T23:59:59.999Z"},
      {-1000, "1969-12-31T23:59:59.000Z"},
      {-1001, "1969-12-31T23:59:58.999Z"},
      {-799'000'148'484, "1944-09-06T07:30:51.516Z"},
      {2'147'483'647'999, "2038-01-19T03:14:07.999Z"},
      {2'147'483'648'000, "2038-01-19T03:14:08.000Z"},
      {951'782'400'000, "2000-02-29T00:00:00.000Z"},
      {4'107'542'399'999, "2100-02-28T23:59:59.999Z"},
      {4'107'542'400'000, "2100-03-01T00:00:00.000Z"},
      {1'798'166'562'123, "2026-12-25T02:42:42.123Z"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ms);
    const std::chrono::system_clock::time_point when{std::chrono::milliseconds(c.ms)};
    EXPECT_EQ(iso8601_utc(when), c.text);
  }
}

}  // namespace
}  // namespace eprom
