#pragma once
// Where a command's steps get their records: it is told where each step begins and ends, as the
// menu's dispatch tells it of an entry, and gives the record of the step that has just ended.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/operation_observer.h"
#include "common/outcome.h"
#include "record/job_record.h"

namespace eprom {

class StepRecorder : public OperationObserver {
 public:
  // The record of the operation that ended last.
  virtual JobRecord last_record() = 0;
  JobRecord ends() {
    operation_ends();
    return last_record();
  }
  // Before ends(): the step is the last of `reads` reads, whose comparison found `cells`
  // unstable (none: every read alike).
  virtual void note_unstable(uint32_t /*reads*/, const std::vector<UnstableMark>& /*cells*/) {}
  // The steps from here to end_one_map() are the passes of one programming (its runs of
  // pulses): one map shows them all, the cells from each `held` range's first to its last as
  // left alone because the part held their byte already.
  virtual void begin_one_map(const std::vector<std::pair<uint32_t, uint32_t>>& /*held*/) {}
  virtual void end_one_map() {}
};

// A step of a command as a progress display shows it: the bytes from `first` on that it covers,
// and the counted time each is expected to take (the card spends it: a read waits 0x10 counts
// a byte, a programmed byte a pulse of 0x144 counts or more), so that the steps weigh what
// they take. Where `learns`, the bytes take what they need (the pulses a byte needs differ
// from part to part): the bytes done so far tell. The address the program has reached is
// ADDR_CNT.
struct ProgressStep {
  const char* what = "";  // "reading", "programming" ...
  const char* past = "";  // "read", "programmed" ...: what has been done to a byte
  uint32_t first = 0;
  uint32_t bytes = 0;
  uint32_t counts_per_byte = 0;
  bool learns = false;
};

class ProgressObserver {
 public:
  virtual ~ProgressObserver() = default;
  // The command's steps in order, before the first begins. A command may plan again once it
  // knows more (program, once the read has shown what the part holds); the steps begun keep
  // their places.
  virtual void plan(const std::vector<ProgressStep>& steps) = 0;
  virtual void step(std::size_t index) = 0;  // the step at `index` of the plan begins
  // The command's work has ended; `last` is how its last step ended.
  virtual void finished(Outcome last) = 0;
};

}  // namespace eprom
