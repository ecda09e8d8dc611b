#pragma once
// The progress bar of a command on standard error (only when that is a terminal): the step,
// the address, the percentage of the whole command, bytes a second and the time left. It is
// drawn only when the clock tells of a settling wait, never inside a program pulse, and at most
// ten times a second.

#include <chrono>
#include <cstdio>
#include <string>

#include "commands/step_recorder.h"
#include "common/program_state.h"

namespace eprom {

class ProgressBar final : public ProgressObserver {
 public:
  using Clock = std::chrono::steady_clock;

  ProgressBar(const Program& prog, std::FILE* out) : prog_(prog), out_(out) {}
  ~ProgressBar() override { finished(); }
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

  void step(const ProgressStep& step) override;
  void finished() override;
  // From the clock, before each counted wait.
  void wait(uint32_t counts);
  // The line as it would be drawn now (tests).
  std::string line(Clock::time_point now) const;

 private:
  static constexpr auto kInterval = std::chrono::milliseconds(100);
  uint32_t done() const;

  const Program& prog_;
  std::FILE* out_;
  ProgressStep step_;
  bool started_ = false;
  bool drawn_ = false;
  Clock::time_point began_{};
  Clock::time_point last_draw_{};
};

}  // namespace eprom
