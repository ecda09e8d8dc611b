/*
 * Splits a moment into a whole UTC day, which gives the date, and the remainder, which gives the
 * time.
 */
#include "platform/utc_time.h"

namespace eprom {

UtcTime utc_time(std::chrono::system_clock::time_point when) {
  using namespace std::chrono;
  const auto ms = floor<milliseconds>(when);
  // Floor, not a truncating cast, keeps ms - day from going negative: 1 ms before 1970 gives
  // 1969-12-31 23:59:59.999.
  const auto day = floor<days>(ms);
  const year_month_day date{day};
  const hh_mm_ss clock{ms - day};
  UtcTime t;
  t.year = static_cast<int>(date.year());
  t.month = static_cast<unsigned>(date.month());
  t.day = static_cast<unsigned>(date.day());
  t.hour = static_cast<unsigned>(clock.hours().count());
  t.minute = static_cast<unsigned>(clock.minutes().count());
  t.second = static_cast<unsigned>(clock.seconds().count());
  t.millisecond = static_cast<unsigned>(clock.subseconds().count());
  return t;
}

}  // namespace eprom
