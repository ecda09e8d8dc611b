#include "host/clock/pass_scheduling.h"

#include <sched.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "host/ground/printable.h"

namespace eprom {

namespace {

// The CPU time a pass may take under SCHED_FIFO without sleeping. The clock sleeps at least
// every 10 ms (RealClock::kLongestRun); far past that something spins that should not, and
// SIGXCPU puts the process back to normal scheduling.
constexpr rlim_t kRunLimitMicros = 200'000;

// What the SIGXCPU handler may touch.
volatile std::sig_atomic_t g_guard_tripped = 0;

extern "C" void on_run_limit(int) {
  sched_param normal{};
  sched_setscheduler(0, SCHED_OTHER, &normal);
  g_guard_tripped = 1;
  // Once normal again: a second SIGXCPU is the CPU-time limit's (ulimit -t), with its own end.
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(SIGXCPU, &dfl, nullptr);
}

void set_run_limit_handler(void (*handler)(int)) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGXCPU, &sa, nullptr);
}

// Raises a limit, both values, to at least `want`; quietly does nothing where it may not.
void raise_limit(int resource, rlim_t want) {
  rlimit limit{};
  if (getrlimit(resource, &limit) != 0) return;
  const auto at_least = [want](rlim_t v) { return v == RLIM_INFINITY ? v : std::max(v, want); };
  const rlimit raised{at_least(limit.rlim_cur), at_least(limit.rlim_max)};
  if (raised.rlim_cur != limit.rlim_cur || raised.rlim_max != limit.rlim_max)
    setrlimit(resource, &raised);
}

bool memory_lock_unlimited() {
  rlimit limit{};
  return geteuid() == 0 ||
         (getrlimit(RLIMIT_MEMLOCK, &limit) == 0 && limit.rlim_cur == RLIM_INFINITY);
}

}  // namespace

FifoScheduling::FifoScheduling() {
  const int policy = sched_getscheduler(0);
  already_real_time_ = policy == SCHED_FIFO || policy == SCHED_RR;
  if (geteuid() != 0) return;
  // Root now, perhaps not for long: the limits that let an ordinary process take SCHED_FIFO
  // and lock its memory stay with the process when root goes.
  raise_limit(RLIMIT_RTPRIO, kPassPriority);
  raise_limit(RLIMIT_MEMLOCK, RLIM_INFINITY);
}

FifoScheduling::~FifoScheduling() {
  leave();
  if (!refusal_.empty()) tell_error(refusal_);
  if (!guard_note_.empty()) tell_error(guard_note_);
}

void FifoScheduling::lock_memory() {
  if (locked_ || refused_) return;
  // Pages are locked as they are touched, not all at once: a pass touches little, and a
  // process with huge sparse mappings (a sanitizer's shadow memory) must not be filled in.
  // What is mapped later is locked too only where the limit allows any amount: otherwise an
  // allocation past the limit would fail.
  const int what = MCL_CURRENT | MCL_ONFAULT | (memory_lock_unlimited() ? MCL_FUTURE : 0);
  locked_ = mlockall(what) == 0;
}

bool FifoScheduling::enter() {
  if (in_) return true;
  if (refused_) return false;
  g_guard_tripped = 0;
  lock_memory();
  if (already_real_time_) {
    in_ = true;  // started under real-time scheduling (chrt): that is left as it is
    return true;
  }
  sched_param fifo{};
  fifo.sched_priority = kPassPriority;
  // A printer command started during a pass runs under normal scheduling.
  if (sched_setscheduler(0, SCHED_FIFO | SCHED_RESET_ON_FORK, &fifo) != 0) {
    const int error = errno;
    if (locked_) munlockall();
    locked_ = false;
    refused_ = true;
    refusal_ = std::string("no real-time scheduling (") + std::strerror(error) +
               "): " + kRealTimeSchedulingWords;
    return false;
  }
  rlimit run{};
  if (getrlimit(RLIMIT_RTTIME, &run) == 0) {
    run.rlim_cur = std::min(run.rlim_max, kRunLimitMicros);
    setrlimit(RLIMIT_RTTIME, &run);
  }
  set_run_limit_handler(on_run_limit);
  in_ = true;
  return true;
}

void FifoScheduling::leave() {
  if (in_ && !already_real_time_) {
    set_run_limit_handler(SIG_DFL);
    sched_param normal{};
    sched_setscheduler(0, SCHED_OTHER, &normal);
    if (g_guard_tripped != 0 && guard_note_.empty())
      guard_note_ =
          "a pass ran 0.2 s without sleeping and was put back to normal scheduling "
          "(RLIMIT_RTTIME)";
  }
  in_ = false;
  if (locked_) munlockall();
  locked_ = false;
}

}  // namespace eprom
