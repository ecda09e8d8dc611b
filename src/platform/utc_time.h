#pragma once
// A moment as the calendar and the clock in UTC tell it, worked out by the C++ calendar rather
// than through time_t, which a 32-bit C library may hold in 32 bits (up to January 2038 only).

#include <chrono>

namespace eprom {

struct UtcTime {
  int year = 1970;
  unsigned month = 1;  // 1..12
  unsigned day = 1;    // 1..31
  unsigned hour = 0;
  unsigned minute = 0;
  unsigned second = 0;
  unsigned millisecond = 0;
};

// Before 1970 too: the millisecond is the one at or before `when`.
UtcTime utc_time(std::chrono::system_clock::time_point when);

}  // namespace eprom
