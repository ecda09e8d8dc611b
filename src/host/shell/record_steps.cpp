#include "host/shell/record_steps.h"

namespace eprom {

JobRecord RecordSteps::ends() {
  bindings_.operation_ends();
  const JobRecord* last = bindings_.last_record();
  return last != nullptr ? *last : JobRecord{};
}

void RecordSteps::note_unstable(uint32_t reads, const std::vector<UnstableMark>& cells) {
  bindings_.recorder().note_unstable(reads, cells);
}

}  // namespace eprom
