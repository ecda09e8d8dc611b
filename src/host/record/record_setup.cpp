#include "host/record/record_setup.h"

#include <unistd.h>

#include <string>

#include "host/record/run_id.h"

namespace eprom {

namespace {

constexpr double kRealSecondsPerCount = 0.050 / 0x5100;

const char* card_name(CardKind card) {
  switch (card) {
    case CardKind::kSim: return "sim";
    case CardKind::kPorts: return "ports";
    case CardKind::kDevPort: return "devport";
  }
  return "sim";
}

// The host's name, the station a record names when --station gives none.
std::string host_name() {
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "localhost";
  return name;
}

}  // namespace

JobRecorder::Setup record_setup(const Options& options, bool real_time) {
  JobRecorder::Setup setup;
  setup.card = card_name(options.card);
  setup.seconds_per_count = real_time ? kRealSecondsPerCount : 0;
  setup.invocation.run = make_run_id();
  setup.invocation.station = options.station.value_or(host_name());
  setup.invocation.command = options.job.command;
  setup.invocation.arguments = options.arguments;
  return setup;
}

}  // namespace eprom
