#pragma once
// The job record behind a command's steps: the recorder sees the bus, the clock and the
// printer's faults, and is told where each step begins and ends, as the menu's dispatch tells
// it of an entry. Its records also go to --log and --map, as the menu's do.

#include <memory>
#include <string>

#include "commands/step_recorder.h"
#include "common/program_state.h"
#include "host/launch/options.h"
#include "host/record/record_outputs.h"
#include "host/record/recording_bindings.h"
#include "platform/clock.h"
#include "record/job_record.h"

namespace eprom {

class RecordSteps final : public StepRecorder {
 public:
  // Opens --log and --map; throws StartError when either cannot be had.
  explicit RecordSteps(const Options& options);
  // Starts recording once the program exists.
  void start(const Program& prog, PortBus& bus, ObservedClock& clock, bool real_time,
             RecordingPrinter& printer);
  void begins(char key) override;
  JobRecord ends() override;

 private:
  const Options& options_;
  RecordOutputs outputs_;
  std::unique_ptr<JobRecorder> recorder_;
};

}  // namespace eprom
