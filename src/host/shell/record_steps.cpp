#include "host/shell/record_steps.h"

#include "host/launch/bindings.h"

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

}  // namespace

RecordSteps::RecordSteps(const Options& options) : options_(options) {
  std::string error;
  if (!outputs_.open(options.log, options.map, error)) throw StartError(error);
}

void RecordSteps::start(const Program& prog, PortBus& bus, ObservedClock& clock, bool real_time,
                        RecordingPrinter& printer) {
  JobRecorder::Setup setup;
  setup.card = card_name(options_.card);
  setup.seconds_per_count = real_time ? kRealSecondsPerCount : 0;
  recorder_ = std::make_unique<JobRecorder>(prog, std::move(setup));
  recorder_->attach(bus, clock);
  recorder_->add_sink([this](const JobRecord& r) { outputs_.write(r); });
  printer.tell(*recorder_);
}

void RecordSteps::begins(char key) { recorder_->operation_begins(key); }

JobRecord RecordSteps::ends() {
  recorder_->operation_ends();
  const JobRecord* last = recorder_->last();
  return last != nullptr ? *last : JobRecord{};
}

}  // namespace eprom
