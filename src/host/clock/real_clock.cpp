#include "host/clock/real_clock.h"

#include <sys/prctl.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "host/clock/clock_choice.h"

namespace eprom {

SystemSleep::SystemSleep() {
  // A normal process's sleeps may end up to 50 us late by default, to save the kernel timer
  // interrupts; real-time scheduling has no such slack.
  prctl(PR_SET_TIMERSLACK, 1UL);
}

void SystemSleep::sleep_until(TimePoint when) {
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(when.time_since_epoch());
  timespec at{};
  at.tv_sec = static_cast<time_t>(ns.count() / 1'000'000'000);
  at.tv_nsec = static_cast<long>(ns.count() % 1'000'000'000);
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
  }
}

RealClock::RealClock() : RealClock(std::make_unique<SystemSleep>(), nullptr) {}

RealClock::RealClock(std::unique_ptr<SleepCalls> calls, std::unique_ptr<PassScheduling> scheduling,
                     std::chrono::nanoseconds margin)
    : calls_(std::move(calls)),
      scheduling_(std::move(scheduling)),
      margin_(margin),
      start_(calls_->now()),
      last_sleep_(start_) {}

void RealClock::ready() {
  if (ready_) return;
  ready_ = true;
  if (scheduling_) scheduling_->lock_memory();
}

void RealClock::rest() {
  if (!ready_ && !in_pass_) return;
  ready_ = false;
  in_pass_ = false;
  if (scheduling_) scheduling_->leave();
}

void RealClock::wait(uint32_t counts) {
  // The deadline counts from the first reading of the clock, taken after the caller has done
  // its part (the port write that starts a pulse): whatever the call costs before that
  // reading lengthens the wait, and the loop stops at the first reading past the deadline.
  const auto begin = calls_->now();
  // Real-time scheduling from the first wait: what runs between a key and the pass (a folder
  // listing, say) runs as everything else does. Taking it (and locking the memory, where no
  // key came first) is part of the first wait, not added to it.
  if (!in_pass_) {
    ready();
    in_pass_ = true;
    if (scheduling_) scheduling_->enter();
    last_sleep_ = window_start_ = begin;
    slept_ = std::chrono::nanoseconds{0};
  }
  const auto length = wait_length(counts);
  const auto deadline = begin + length;
  const auto margin = length > kLongWait ? std::max(margin_, kLongMargin) : margin_;
  if (length > margin) {
    sleep(begin, deadline - margin);
  } else if (begin - window_start_ >= kRestWindow) {
    // A settling wait may end late, never early: it rests what the window's sleeps did not
    // give, so that with the rest they make up a kRestShare-th of it.
    const auto owed = (begin - window_start_ - kRestShare * slept_) / (kRestShare - 1);
    if (owed.count() > 0) sleep(begin, std::max(deadline, begin + owed));
    window_start_ = std::max(begin, last_sleep_);
    slept_ = std::chrono::nanoseconds{0};
  } else if (begin - last_sleep_ >= kLongestRun) {
    sleep(begin, deadline);
  }
  while (calls_->now() < deadline) {
  }
}

void RealClock::sleep(SleepCalls::TimePoint from, SleepCalls::TimePoint until) {
  calls_->sleep_until(until);
  last_sleep_ = until;
  slept_ += until - from;
}

std::string RealClock::timing_note() const {
  return scheduling_ ? scheduling_->refusal() : std::string();
}

uint64_t RealClock::now() const { return counts_in(calls_->now() - start_); }

std::unique_ptr<Clock> make_clock(bool real_time) {
  if (real_time)
    return std::make_unique<RealClock>(std::make_unique<SystemSleep>(),
                                       std::make_unique<FifoScheduling>());
  return std::make_unique<VirtualClock>();
}

}  // namespace eprom
