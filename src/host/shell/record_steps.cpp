#include "host/shell/record_steps.h"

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

JobRecorder::Setup setup_for(const Options& options, bool real_time) {
  JobRecorder::Setup setup;
  setup.card = card_name(options.card);
  setup.seconds_per_count = real_time ? kRealSecondsPerCount : 0;
  return setup;
}

}  // namespace

RecordSteps::RecordSteps(const Options& options, bool real_time, const Program& prog, PortBus& bus,
                         ObservedClock& clock, RecordingPrinter& printer, RecordOutputs& outputs)
    : recorder_(prog, setup_for(options, real_time)) {
  recorder_.attach(bus, clock);
  recorder_.add_sink([&outputs](const JobRecord& r) { outputs.write(r); });
  printer.tell(recorder_);
}

void RecordSteps::begins(char key) { recorder_.operation_begins(key); }

JobRecord RecordSteps::ends() {
  recorder_.operation_ends();
  const JobRecord* last = recorder_.last();
  return last != nullptr ? *last : JobRecord{};
}

}  // namespace eprom
