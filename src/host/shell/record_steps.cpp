#include "host/shell/record_steps.h"

#include "host/record/record_setup.h"

namespace eprom {

RecordSteps::RecordSteps(const Options& options, bool real_time, const Program& prog, PortBus& bus,
                         ObservedClock& clock, RecordingPrinter& printer, RecordOutputs& outputs)
    : recorder_(prog, record_setup(options, real_time)) {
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
