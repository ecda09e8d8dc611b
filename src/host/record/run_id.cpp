/*
 * Formats the UTC second, process id and random bits as a run's id; equal inputs to the formatting
 * give equal text.
 */
#include "host/record/run_id.h"

#include <unistd.h>

#include <cstdio>
#include <exception>
#include <random>

#include "platform/utc_time.h"

namespace eprom {

namespace {

uint32_t random_bits() {
  try {
    std::random_device kernel;
    return kernel();
  } catch (const std::exception&) {
    // No random device: the clock's finest digits are the next best thing.
    return static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  }
}

}  // namespace

std::string run_id(std::chrono::system_clock::time_point when, long pid, uint32_t random) {
  const UtcTime t = utc_time(when);
  char text[64];
  // Zero padding keeps text order the same as time order. With a four-digit year and a pid of 20
  // characters the text is 46 long, within the buffer.
  std::snprintf(text, sizeof text, "%04d%02u%02uT%02u%02u%02uZ-%ld-%08x", t.year, t.month, t.day,
                t.hour, t.minute, t.second, pid, static_cast<unsigned>(random));
  return text;
}

std::string make_run_id() {
  return run_id(std::chrono::system_clock::now(), static_cast<long>(getpid()), random_bits());
}

}  // namespace eprom
