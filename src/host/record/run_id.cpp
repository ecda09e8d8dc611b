/*
 * Builds the run id from the clock, the process id and random bits; the formatting takes all three
 * as arguments, so equal inputs give equal ids.
 */
#include "host/record/run_id.h"

#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <exception>
#include <random>

namespace eprom {

namespace {

uint32_t random_bits() {
  try {
    // Both making the device and drawing from it can throw, so both stand inside the try.
    std::random_device kernel;
    return kernel();
  } catch (const std::exception&) {
    // No random device: the clock's finest digits are the next best thing.
    return static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  }
}

}  // namespace

std::string run_id(std::chrono::system_clock::time_point when, long pid, uint32_t random) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  std::tm tm{};
  gmtime_r(&seconds, &tm);
  char text[64];
  // tm counts years from 1900 and months from 0: 126 and 11 give 202612.
  std::snprintf(text, sizeof text, "%04d%02d%02dT%02d%02d%02dZ-%ld-%08x", tm.tm_year + 1900,
                tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, pid, random);
  return text;
}

std::string make_run_id() {
  return run_id(std::chrono::system_clock::now(), static_cast<long>(getpid()), random_bits());
}

}  // namespace eprom
