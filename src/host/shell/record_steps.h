#pragma once
// The job record behind a command's steps: the bindings' recorder is told where each step
// begins and ends, as the menu's dispatch tells it of an entry, and its records also go to
// --log and --map, as the menu's do.

#include "commands/step_recorder.h"
#include "host/wiring/bindings.h"
#include "record/job_record.h"

namespace eprom {

class RecordSteps final : public StepRecorder {
 public:
  // After Bindings::start_record().
  explicit RecordSteps(Bindings& bindings) : bindings_(bindings) {}
  void operation_begins(Operation operation) override { bindings_.operation_begins(operation); }
  void operation_ends() override { bindings_.operation_ends(); }
  JobRecord last_record() override;
  void note_unstable(uint32_t reads, const std::vector<UnstableMark>& cells) override;
  void begin_one_map(const std::vector<std::pair<uint32_t, uint32_t>>& held) override {
    bindings_.recorder().begin_one_map(held);
  }
  void end_one_map() override { bindings_.recorder().end_one_map(); }

 private:
  Bindings& bindings_;
};

}  // namespace eprom
