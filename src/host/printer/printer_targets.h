#pragma once
// Printer 0 on Linux: the characters the program prints go to a file, a printer device or a
// command's input. Each target prints in jobs: a job starts with the first character after a
// key wait and ends at the next key wait, so one listing is one job (one open of the file or
// device, one run of the command).
//
// A file gets every character written through at once, so a file that fails refuses the very
// character it could not take. A printer device and a command get whole lines, because each
// write to them is a transfer to the printer or a wake-up of the command, and one per
// character makes a listing crawl (a second for a 27512 to `cat`, against a few
// milliseconds); a failure there shows at the LF of the line it happens in, which the
// listing tests. A command must also have taken each line before its LF is answered, so that
// one that ends early, or fails, is caught while the listing still runs.
//
// A refused character answers with the PC's status bits that fit (I/O error, out of paper,
// time-out), never with 0x10; the rest of that job is refused too, so that nothing prints
// after the gap. The next job tries the target afresh.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/printer.h"

namespace eprom {

inline constexpr const char* kDefaultPrinterFile = "eprom-printer.txt";
// How long a printer, or a command, may keep a character waiting before the BIOS would call
// it a time-out.
inline constexpr std::chrono::milliseconds kPrinterTimeLimit{10000};

// The status a refused character gets for a failure with this errno.
uint8_t printer_status_for(int err);

// A failure that shows only after its job has ended, when the listing has already come back as
// printed: a command that exited with a status other than 0, was ended by a signal, or was
// still running when the program ended.
struct LateFailure {
  std::string message;             // one line, naming the command
  std::optional<int> exit_status;  // the status it exited with, where it exited
};

// The job bookkeeping and the writing; the targets say how a job starts and ends.
class JobPrinter : public Printer {
 public:
  explicit JobPrinter(std::chrono::milliseconds time_limit);
  ~JobPrinter() override;
  JobPrinter(const JobPrinter&) = delete;
  JobPrinter& operator=(const JobPrinter&) = delete;

  uint8_t print_char(uint8_t ch) override;
  void key_wait() override { end_job(); }
  std::string refusal_reason() const override { return refusal_reason_; }

  // Called at every wait for the target (a full pipe, a slow command); may throw to break the
  // wait off, as the launcher's check for a stop signal does.
  void set_stop_check(std::function<void()> check) { stop_check_ = std::move(check); }

  // Each listener hears of every LateFailure as soon as it is known (at the job's end, or
  // later for a command that outlived it).
  using FailureListener = std::function<void(const LateFailure& failure)>;
  void add_failure_after_job_listener(FailureListener listener);

 protected:
  using Deadline = std::chrono::steady_clock::time_point;

  // Gives a descriptor to write the job to, or -1 with errno set.
  virtual int open_job() = 0;
  // A whole line has been written to `fd`: gives 0 once the target has taken it, or the errno
  // of its failure.
  virtual int line_written(int /*fd*/, Deadline /*deadline*/) { return 0; }
  // The job's descriptor is closed; whatever else ends a job follows. `refused` when the
  // target refused some of it; `abandoned` when the program is on its way out after an error
  // or a signal and must not wait.
  virtual void after_close(bool /*refused*/, bool /*abandoned*/) {}
  // Why the target refused, as the operator is told: the error's text, unless the target
  // knows better (a command that ended).
  virtual std::string reason_for(int err);
  void end_job();
  // Must be called by the destructor of every target, while its own parts still exist, with
  // std::uncaught_exceptions() as it was when the target was made: ends the last job, without
  // waiting for anything when the program is unwinding.
  void end_last_job(int exceptions_at_start);
  // Holds characters back until the LF that ends their line, then writes the line at once.
  void set_line_at_a_time(bool on);
  std::chrono::milliseconds time_limit() const { return time_limit_; }
  // Breaks a wait off when the stop check says so.
  void check_stop() const {
    if (stop_check_) stop_check_();
  }
  void tell_failure_after_job(const LateFailure& failure) const;

 private:
  enum class State { kIdle, kPrinting, kRefusing };
  uint8_t refuse(int err);
  void close_job(bool abandoned);

  static constexpr std::size_t kLongestLine = 256;

  std::chrono::milliseconds time_limit_;
  State state_ = State::kIdle;
  int fd_ = -1;
  uint8_t refusal_ = 0;
  std::string refusal_reason_;
  bool line_at_a_time_ = false;
  std::vector<uint8_t> line_;
  std::function<void()> stop_check_;
  std::vector<FailureListener> failure_listeners_;
};

// A file, appended to as paper piles up in a printer, or a device such as /dev/usb/lp0. A
// missing file is created; a missing device is a printer that is switched off.
class PathPrinter final : public JobPrinter {
 public:
  explicit PathPrinter(std::string path, std::chrono::milliseconds time_limit = kPrinterTimeLimit);
  ~PathPrinter() override;

 protected:
  int open_job() override;

 private:
  std::string path_;
  int exceptions_at_start_;
};

// |COMMAND: the job is the input of COMMAND, run by /bin/sh -c; its end closes that input.
// Each line waits until the command has read it. A command that has ended before it took the
// whole job, that exits with a status other than 0, or that cannot start, refuses the line
// where that shows; one whose failure shows only once its input is closed (its exit status at
// the end of the job) is told to the failure listeners.
class CommandPrinter final : public JobPrinter {
 public:
  // With `quiet` the command's output and messages go to /dev/null: the terminal front end
  // owns the screen.
  CommandPrinter(std::string command, bool quiet,
                 std::chrono::milliseconds time_limit = kPrinterTimeLimit);
  ~CommandPrinter() override;

  // Runs in the command's process between fork and exec, to give up what the command must not
  // inherit (the port grant of a real card). System calls only: the process is a copy.
  void set_child_setup(std::function<void()> setup) { child_setup_ = std::move(setup); }

 protected:
  int open_job() override;
  int line_written(int fd, Deadline deadline) override;
  void after_close(bool refused, bool abandoned) override;
  // A write that failed, or a line lost, because the command ended: how it ended.
  std::string reason_for(int err) override;

 private:
  struct Outlived {
    pid_t pid;
    bool job_looked_printed;  // its failure is still to be told
  };
  // The command's wait status once it has ended and been reaped.
  bool child_ended();
  void reap_finished();
  // What a command that ended with this wait status after its job is told as.
  LateFailure ended_after_job(int wait_status) const;
  // Ends a command the program leaves as it is stopped, and tells so.
  void tell_stopped(pid_t pid) const;

  std::string command_;
  bool quiet_;
  std::function<void()> child_setup_;
  int exceptions_at_start_;
  pid_t child_ = -1;
  int child_status_ = 0;  // valid once child_ended()
  bool child_reaped_ = false;
  std::vector<Outlived> still_running_;  // commands that outlived their job's end
};

}  // namespace eprom
