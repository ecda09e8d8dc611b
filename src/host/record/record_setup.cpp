/*
 * Gathers what a job record says of the run; each call makes a fresh run id, so a second call
 * would give the run another one.
 */
#include "host/record/record_setup.h"

#include <unistd.h>

#include <string>

#include "host/record/run_id.h"

namespace eprom {

namespace {

constexpr double kRealSecondsPerCount = 0.050 / 0x5100;

// The host's name, the station a record names when --station gives none.
std::string host_name() {
  // Zeroed and offered one byte short, so the name ends in a zero byte even when cut off.
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "localhost";
  return name;
}

}  // namespace

JobRecorder::Setup record_setup(const RecordAsked& asked, bool real_time) {
  JobRecorder::Setup setup;
  setup.card = asked.card;
  setup.seconds_per_count = real_time ? kRealSecondsPerCount : 0;
  setup.invocation.run = make_run_id();
  setup.invocation.station = asked.station.value_or(host_name());
  setup.invocation.command = asked.command;
  setup.invocation.arguments = asked.arguments;
  return setup;
}

}  // namespace eprom
