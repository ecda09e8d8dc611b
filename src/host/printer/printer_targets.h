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
// listing tests.
//
// A refused character answers with the PC's status bits that fit (I/O error, out of paper,
// time-out), never with 0x10; the rest of that job is refused too, so that nothing prints
// after the gap. The next job tries the target afresh.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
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

// The job bookkeeping and the writing; the targets say how a job starts and ends.
class JobPrinter : public Printer {
 public:
  explicit JobPrinter(std::chrono::milliseconds time_limit);
  ~JobPrinter() override;
  JobPrinter(const JobPrinter&) = delete;
  JobPrinter& operator=(const JobPrinter&) = delete;

  uint8_t print_char(uint8_t ch) override;
  void key_wait() override { end_job(); }

 protected:
  // Gives a descriptor to write the job to, or -1 with errno set.
  virtual int open_job() = 0;
  // The job's descriptor is closed; whatever else ends a job follows. `refused` when the
  // target refused some of it.
  virtual void after_close(bool /*refused*/) {}
  // Must be called by the destructor of every target, while its own parts still exist.
  void end_job();
  // Holds characters back until the LF that ends their line, then writes the line at once.
  void set_line_at_a_time(bool on);
  std::chrono::milliseconds time_limit() const { return time_limit_; }

 private:
  enum class State { kIdle, kPrinting, kRefusing };
  uint8_t refuse(int err);

  static constexpr std::size_t kLongestLine = 256;

  std::chrono::milliseconds time_limit_;
  State state_ = State::kIdle;
  int fd_ = -1;
  uint8_t refusal_ = 0;
  bool line_at_a_time_ = false;
  std::vector<uint8_t> line_;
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
};

// |COMMAND: the job is the input of COMMAND, run by /bin/sh -c; its end closes that input. A
// command that has ended, or cannot start, refuses the line it is sent.
class CommandPrinter final : public JobPrinter {
 public:
  // With `quiet` the command's output and messages go to /dev/null: the terminal front end
  // owns the screen.
  CommandPrinter(std::string command, bool quiet,
                 std::chrono::milliseconds time_limit = kPrinterTimeLimit);
  ~CommandPrinter() override;

 protected:
  int open_job() override;
  void after_close(bool refused) override;

 private:
  void reap_finished();

  std::string command_;
  bool quiet_;
  pid_t child_ = -1;
  std::vector<pid_t> still_running_;  // commands that outlived their job's end
};

}  // namespace eprom
