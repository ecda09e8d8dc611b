#pragma once
// The progress bar of a command on standard error, when that is a terminal: the step, the
// address, the share of the whole command's expected time, bytes a second and the time left,
// redrawn in place and cleared at the end.

#include <chrono>
#include <cstdio>
#include <string>

#include "host/shell/job_progress.h"

namespace eprom {

class ProgressBar final : public ProgressView {
 public:
  explicit ProgressBar(std::FILE* out) : out_(out) {}
  ~ProgressBar() override { clear(); }
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

  void begins(const ProgressReport&) override {}
  void moves(const ProgressReport& report) override;
  void ends(const ProgressReport&) override { clear(); }
  // A run too short to watch draws no bar.
  std::chrono::milliseconds first_after() const override { return std::chrono::milliseconds(100); }

  static std::string line(const ProgressReport& report);

 private:
  void clear();

  std::FILE* out_;
  bool drawn_ = false;
};

}  // namespace eprom
