#pragma once
// The job record behind a command's steps: the recorder sees the bus, the clock and the
// printer's faults, and is told where each step begins and ends, as the menu's dispatch tells
// it of an entry. Its records also go to --log and --map (`outputs`), as the menu's do.

#include <memory>

#include "commands/step_recorder.h"
#include "common/program_state.h"
#include "host/options/options.h"
#include "host/record/record_outputs.h"
#include "host/record/recording_bindings.h"
#include "platform/clock.h"
#include "record/job_record.h"

namespace eprom {

// Made after the program it reads and the bus it watches, so that it goes before them.
class RecordSteps final : public StepRecorder {
 public:
  RecordSteps(const Options& options, bool real_time, const Program& prog, PortBus& bus,
              ObservedClock& clock, RecordingPrinter& printer, RecordOutputs& outputs);
  void begins(char key) override;
  JobRecord ends() override;

 private:
  JobRecorder recorder_;
};

}  // namespace eprom
