#pragma once
// Real-time scheduling for the length of a pass: SCHED_FIFO with the memory locked, so that
// neither other processes nor page faults stretch a program pulse, and normal scheduling again
// when the program waits for the operator. The pass sleeps through most of every long wait
// (see RealClock), and RLIMIT_RTTIME guards the rest: a process that ran for long without
// sleeping is put back to normal scheduling.

#include <string>

namespace eprom {

// The words of --help, which a run without real-time scheduling tells once, as it ends.
inline constexpr const char* kRealTimeSchedulingWords =
    "a pass runs under SCHED_FIFO with its memory locked where the program may (root, "
    "CAP_SYS_NICE or RLIMIT_RTPRIO), otherwise under normal scheduling, where load can make a "
    "pulse run late";

// A pass's SCHED_FIFO priority: above the programs that ask for real time now and then, below
// the kernel's interrupt threads (50), which the card's and the terminal's work depends on.
inline constexpr int kPassPriority = 40;

class PassScheduling {
 public:
  virtual ~PassScheduling() = default;
  // Locks the memory ahead of a pass: it takes a while, which must not lengthen a pulse.
  virtual void lock_memory() = 0;
  // Takes real-time scheduling (and locks the memory, if it is not yet); false where the
  // program may not.
  virtual bool enter() = 0;
  // Normal scheduling again, the memory unlocked.
  virtual void leave() = 0;
  // That real-time scheduling was refused, once it has been; empty otherwise.
  virtual std::string refusal() const { return {}; }
};

// The system's own. Made while the program may still be root: root's rights to real-time
// scheduling (a raised RLIMIT_RTPRIO and RLIMIT_MEMLOCK) outlast giving up root, nothing more.
class FifoScheduling final : public PassScheduling {
 public:
  FifoScheduling();
  ~FifoScheduling() override;
  FifoScheduling(const FifoScheduling&) = delete;
  FifoScheduling& operator=(const FifoScheduling&) = delete;

  void lock_memory() override;
  bool enter() override;
  void leave() override;

  // What the run tells on standard error as it ends, once: that real-time scheduling was
  // refused, or that the guard put a pass back to normal scheduling.
  std::string refusal() const override { return refusal_; }

 private:
  bool already_real_time_ = false;
  bool in_ = false;
  bool locked_ = false;
  bool refused_ = false;
  std::string refusal_;
  std::string guard_note_;
};

}  // namespace eprom
