#pragma once
// Where a command's work stands: for the progress display, and for the message of a signal
// that ends the command. The command tells its plan of steps and which begins; the clock tells
// every counted wait. The work is weighed in counted time, as the card spends it, so that the
// time left holds when the steps differ: a programmed byte waits twenty times a read one, more
// where it needs more pulses, and a programming step's bytes are weighed by the counts the
// bytes so far have taken.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "commands/step_recorder.h"
#include "common/program_state.h"
#include "platform/clock.h"

namespace eprom {

struct ProgressReport {
  std::string what;                    // the step, "programming"
  uint32_t address = 0;                // where the step stands
  uint32_t done = 0;                   // bytes of the command's work done ...
  uint32_t total = 0;                  // ... of all it plans
  double share = 0;                    // of the expected counted time, 0 to 1
  std::optional<double> seconds_left;  // none in the first tenth of a second
  double bytes_per_second = 0;
  bool finished = false;
};

// How the progress is shown.
class ProgressView {
 public:
  virtual ~ProgressView() = default;
  // A step begins; the card is idle.
  virtual void begins(const ProgressReport& report) = 0;
  // At a settling wait, never inside a pulse; at most ten times a second, and not before
  // first_after() has gone by since the command began.
  virtual void moves(const ProgressReport& report) = 0;
  virtual void ends(const ProgressReport& report) = 0;
  virtual std::chrono::milliseconds first_after() const { return std::chrono::milliseconds(0); }
};

class JobProgress final : public ProgressObserver, public WaitWatcher {
 public:
  using Clock = std::chrono::steady_clock;
  using Now = std::function<Clock::time_point()>;

  // `view` may be null (--progress=none): the progress is still followed, for how_far().
  JobProgress(const Program& prog, ProgressView* view, Now now = Clock::now)
      : prog_(prog), view_(view), now_(std::move(now)) {}

  void plan(const std::vector<ProgressStep>& steps) override;
  void step(std::size_t index) override;
  void finished(Outcome last) override;
  // A signal ends the command: the view is told where it stopped.
  void stopped();
  // From the clock, before each counted wait: the bytes done are followed here, cheaply, as
  // it is every wait of the command; the rest only when a view is due to be shown.
  void wait(uint32_t counts) {
    counts_ += counts;
    step_counts_ += counts;
    if (!following_) return;
    const int64_t into = static_cast<int64_t>(prog_.P.ADDR_CNT) - step_first_;
    if (into > within_) within_ = static_cast<uint32_t>(std::min<int64_t>(into, step_bytes_));
    if (view_ != nullptr) show(counts);
  }
  void counted_wait(uint32_t counts) override { wait(counts); }

  ProgressReport report() const { return report_at(now_()); }
  // How far the command got, for the message of a signal that ends it: "programming at
  // 0x1234; the last byte programmed 0x1233"; empty before the first step.
  std::string how_far() const;

 private:
  static constexpr auto kInterval = std::chrono::milliseconds(100);
  ProgressReport report_at(Clock::time_point now) const;
  void follow_current();
  void show(uint32_t counts);
  uint32_t within() const;  // bytes of the current step done
  double counts_per_byte(const ProgressStep& step, uint32_t within) const;

  const Program& prog_;
  ProgressView* view_;
  Now now_;
  std::vector<ProgressStep> steps_;
  std::optional<std::size_t> current_;
  bool complete_ = false;                     // the current step has run to its end
  bool following_ = false;                    // a step of the plan is under way
  uint32_t step_first_ = 0, step_bytes_ = 0;  // the current step's
  bool finished_ = false;
  uint32_t within_ = 0;  // the most the current step has been seen to have done
  uint64_t counts_ = 0;  // counted waits of the command so far
  uint64_t step_counts_ = 0;
  uint64_t learned_counts_ = 0;  // of the learning steps before the current one
  uint64_t learned_bytes_ = 0;
  Clock::time_point began_{};
  std::optional<Clock::time_point> last_shown_;
};

}  // namespace eprom
