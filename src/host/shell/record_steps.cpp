#include "host/shell/record_steps.h"

namespace eprom {

JobRecord RecordSteps::last_record() {
  const JobRecord* last = bindings_.last_record();
  if (last == nullptr) return {};
  // The job keeps each operation's record for its verdict and --json, which never look at the
  // cell map: without it, a program of an image in a thousand stretches keeps a thousand
  // records of a few hundred bytes instead of 64 KB each.
  JobRecord kept = *last;
  kept.cells = {};
  return kept;
}

void RecordSteps::note_unstable(uint32_t reads, const std::vector<UnstableMark>& cells) {
  bindings_.recorder().note_unstable(reads, cells);
}

}  // namespace eprom
