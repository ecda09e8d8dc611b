#include "host/shell/job_progress.h"

#include <algorithm>

#include "platform/hex_text.h"

namespace eprom {

namespace {

// The settling wait before a read and after a pulse: the moment to show progress, since a
// pulse that a write to the terminal lengthened would be a longer pulse.
constexpr uint32_t kSettleWaitCounts = 0x10;

bool ran_to_its_end(Outcome outcome) {
  // A pass that meets differing cells goes on to the end of its range.
  return outcome == Outcome::kOk || outcome == Outcome::kMismatch;
}

}  // namespace

void JobProgress::plan(const std::vector<ProgressStep>& steps) {
  if (finished_) {
    // The next job of a series: it is followed from its own start.
    current_.reset();
    finished_ = false;
    counts_ = learned_counts_ = learned_bytes_ = 0;
    last_shown_.reset();
  }
  steps_ = steps;
  follow_current();
}

void JobProgress::step(std::size_t index) {
  const Clock::time_point now = now_();
  if (!current_) {
    began_ = now;
  } else if (*current_ < steps_.size() && steps_[*current_].learns) {
    // The step before has run to its end, or the command would not go on.
    learned_counts_ += step_counts_;
    learned_bytes_ += steps_[*current_].bytes;
  }
  current_ = index;
  complete_ = false;
  within_ = 0;
  follow_current();
  step_counts_ = 0;
  if (view_ != nullptr && index < steps_.size()) {
    view_->begins(report_at(now));
    last_shown_ = now;  // what begins shows is not shown again at the next wait
  }
}

void JobProgress::finished(Outcome last) {
  if (!current_ || finished_) return;
  complete_ = ran_to_its_end(last);
  finished_ = true;
  if (view_ != nullptr) view_->ends(report());
}

void JobProgress::stopped() {
  if (current_ && !finished_ && view_ != nullptr) view_->ends(report());
}

void JobProgress::follow_current() {
  following_ = current_ && *current_ < steps_.size();
  if (following_) {
    step_first_ = steps_[*current_].first;
    step_bytes_ = steps_[*current_].bytes;
  }
}

void JobProgress::show(uint32_t counts) {
  if (counts > kSettleWaitCounts) return;
  const Clock::time_point now = now_();
  if (last_shown_ ? now - *last_shown_ < kInterval : now - began_ < view_->first_after()) return;
  last_shown_ = now;
  view_->moves(report_at(now));
}

uint32_t JobProgress::within() const {
  const ProgressStep& step = steps_[*current_];
  if (complete_) return step.bytes;
  const int64_t into = static_cast<int64_t>(prog_.P.ADDR_CNT) - step.first;
  return std::max(within_, static_cast<uint32_t>(std::clamp<int64_t>(into, 0, step.bytes)));
}

double JobProgress::counts_per_byte(const ProgressStep& step, uint32_t within) const {
  if (!step.learns) return step.counts_per_byte;
  uint64_t counts = learned_counts_;
  uint64_t bytes = learned_bytes_;
  if (steps_[*current_].learns) {
    counts += step_counts_;
    bytes += within;
  }
  return bytes == 0 ? step.counts_per_byte : static_cast<double>(counts) / bytes;
}

ProgressReport JobProgress::report_at(Clock::time_point now) const {
  ProgressReport r;
  r.finished = finished_;
  if (!current_ || *current_ >= steps_.size()) return r;
  const std::size_t at = *current_;
  const ProgressStep& step = steps_[at];
  const uint32_t in = within();
  r.what = step.what;
  r.address = step.first + (step.bytes == 0 ? 0 : std::min(in, step.bytes - 1));
  double left = (step.bytes - in) * counts_per_byte(step, in);
  for (std::size_t i = 0; i < steps_.size(); ++i) {
    r.total += steps_[i].bytes;
    if (i < at) r.done += steps_[i].bytes;
    if (i > at) left += steps_[i].bytes * counts_per_byte(steps_[i], in);
  }
  r.done += in;
  const auto spent = static_cast<double>(counts_);
  r.share = spent + left > 0 ? spent / (spent + left) : 1.0;
  const double seconds = std::chrono::duration<double>(now - began_).count();
  // The first waits are slower than the rest (the real-time clock takes its scheduling and
  // locks memory at the first): a tenth of a second of them tells the pace well enough.
  if (counts_ > 0 && now - began_ >= kInterval) r.seconds_left = left * seconds / spent;
  if (seconds > 0) r.bytes_per_second = r.done / seconds;
  return r;
}

std::string JobProgress::how_far() const {
  if (!current_ || *current_ >= steps_.size()) return "";
  const ProgressStep& step = steps_[*current_];
  std::string text = "while " + std::string(step.what);
  if (step.bytes == 0) return text;
  text += " " + hex_number(step.first, 4) + "-" + hex_number(step.first + step.bytes - 1, 4);
  const uint32_t in = within();
  if (in == 0) return text + ", before its first byte";
  return text + ": the last byte " + step.past + " " + hex_number(step.first + in - 1, 4);
}

}  // namespace eprom
