#pragma once
// Where a command's steps get their records: it says where each step begins and ends, as the
// menu's dispatch does for an entry, and takes the record of the step that has just ended.

#include "record/job_record.h"

namespace eprom {

class StepRecorder {
 public:
  virtual ~StepRecorder() = default;
  // `key` is the main menu's letter of the same job ('m', 'p', 'v', 'b', 'h', 'c').
  virtual void begins(char key) = 0;
  virtual JobRecord ends() = 0;
};

// A step of a command as a progress display shows it: the bytes from `first` on that the step
// covers, and where they stand in the whole command's work. The address the program has reached
// is ADDR_CNT.
struct ProgressStep {
  const char* what = "";  // "reading", "programming" ...
  uint32_t first = 0;
  uint32_t bytes = 0;
  uint32_t done_before = 0;  // of the command's work, in steps before this one
  uint32_t total = 0;        // the command's work, in bytes
};

class ProgressObserver {
 public:
  virtual ~ProgressObserver() = default;
  virtual void step(const ProgressStep& step) = 0;
  virtual void finished() = 0;
};

}  // namespace eprom
