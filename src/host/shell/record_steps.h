#pragma once
// The job record behind a command's steps: the recorder sees the bus and the clock, and each
// step's begin and end, as it does for the menu's entries.

#include <chrono>
#include <string>

#include "commands/step_recorder.h"
#include "common/program_state.h"
#include "host/launch/options.h"
#include "host/shell/bus_tee.h"
#include "platform/clock.h"

namespace eprom {

class RecordSteps final : public StepRecorder {
 public:
  RecordSteps(const Program& prog, const Options& options, bool real_time);
  void attach(PortBus& bus, BusTee& tee, ObservedClock& clock);
  void begins(char key) override;
  JobRecord ends() override;
  std::string json(const JobRecord& record) const;

 private:
  const Program& prog_;
  char key_ = 0;
  std::chrono::steady_clock::time_point began_{};
};

}  // namespace eprom
