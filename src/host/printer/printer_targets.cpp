#include "host/printer/printer_targets.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

#include "host/ground/stop_signals.h"
#include "host/printer/command_stop.h"

namespace eprom {

namespace {

using Clock = std::chrono::steady_clock;

// A write to a command that has ended, or to a FIFO whose reader has gone, raises SIGPIPE,
// whose default action would end the program in the middle of a listing and leave the
// terminal in raw mode. With the signal ignored such a write fails with EPIPE instead, and
// the character is refused like any other. Ignoring it once for the whole process costs
// nothing per character; send()'s MSG_NOSIGNAL would do it per write but works on sockets
// only, and blocking the signal around each write would cost system calls per character.
// Nothing else in the program wants SIGPIPE. Commands get the default action back when they
// start (an ignored signal stays ignored across exec), so pipelines in them work as usual.
void ignore_broken_pipes() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
}

// A wait is cut into slices, so that a stop signal that came in just before it began is seen
// within one slice.
constexpr std::chrono::milliseconds kWaitSlice{50};

int slice_until(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  if (left.count() <= 0) return 0;
  return static_cast<int>(std::min(left, kWaitSlice).count());
}

// Waits until `fd` takes more or reports an error; false when the deadline passed first.
bool wait_writable(int fd, Clock::time_point deadline, const std::function<void()>& check_stop) {
  for (;;) {
    check_stop();
    pollfd p{fd, POLLOUT, 0};
    const int ready = ::poll(&p, 1, slice_until(deadline));
    if (ready > 0) return true;  // writable, or an error the next write reports
    if (ready < 0 && errno != EINTR) return true;
    if (ready == 0 && Clock::now() >= deadline) return false;
  }
}

// Writes all of `data`; gives 0 or the errno of the failure (ETIMEDOUT when the target kept
// the data waiting past the deadline).
int write_all(int fd, const uint8_t* data, std::size_t size, Clock::time_point deadline,
              const std::function<void()>& check_stop) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n > 0) {
      data += n;
      size -= static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) {
      check_stop();
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!wait_writable(fd, deadline, check_stop)) return ETIMEDOUT;
      continue;
    }
    return n < 0 ? errno : EIO;
  }
  return 0;
}

// A short pause that a signal cuts off (std::this_thread::sleep_for would sleep on).
void pause_for(std::chrono::microseconds length) {
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(length).count();
  const timespec ts{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
  ::nanosleep(&ts, nullptr);
}

bool is_under_dev(const std::string& path) { return path.rfind("/dev/", 0) == 0; }

}  // namespace

uint8_t printer_status_for(int err) {
  switch (err) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return kPrinterOutOfPaper | kPrinterIoError;  // the disk is full: the paper ran out
    case ETIMEDOUT:
    case EAGAIN: return kPrinterTimeOut;
    default: return kPrinterIoError;  // not selected, error: the printer is not on line
  }
}

JobPrinter::JobPrinter(std::chrono::milliseconds time_limit) : time_limit_(time_limit) {
  ignore_broken_pipes();
}

JobPrinter::~JobPrinter() {
  if (fd_ >= 0) ::close(fd_);
}

void JobPrinter::set_line_at_a_time(bool on) { line_at_a_time_ = on; }

void JobPrinter::add_failure_after_job_listener(FailureListener listener) {
  failure_listeners_.push_back(std::move(listener));
}

void JobPrinter::tell_failure_after_job(const LateFailure& failure) const {
  for (const FailureListener& listener : failure_listeners_) listener(failure);
}

uint8_t JobPrinter::print_char(uint8_t ch) {
  if (state_ == State::kIdle) {
    fd_ = open_job();
    state_ = State::kPrinting;
    if (fd_ < 0) return refuse(errno);
  }
  if (state_ == State::kRefusing) return refusal_;
  const auto check = [this] { check_stop(); };
  if (!line_at_a_time_) {
    const int err = write_all(fd_, &ch, 1, Clock::now() + time_limit_, check);
    return err == 0 ? kPrinterSelected : refuse(err);
  }
  // A line is held back until its LF (or until it grows implausibly long), so a failure of
  // the target shows at the LF at the latest: the listing tests it and stops there.
  line_.push_back(ch);
  if (ch != '\n' && line_.size() < kLongestLine) return kPrinterSelected;
  const auto deadline = Clock::now() + time_limit_;
  int err = write_all(fd_, line_.data(), line_.size(), deadline, check);
  if (err == 0) err = line_written(fd_, deadline);
  line_.clear();
  return err == 0 ? kPrinterSelected : refuse(err);
}

uint8_t JobPrinter::refuse(int err) {
  state_ = State::kRefusing;
  refusal_ = printer_status_for(err);
  refusal_reason_ = reason_for(err);
  line_.clear();
  return refusal_;
}

std::string JobPrinter::reason_for(int err) { return std::strerror(err); }

void JobPrinter::end_job() { close_job(false); }

void JobPrinter::end_last_job(int exceptions_at_start) {
  // Nothing may throw out of a destructor: the stop signal, if any, is already on its way.
  stop_check_ = nullptr;
  close_job(std::uncaught_exceptions() > exceptions_at_start);
}

void JobPrinter::close_job(bool abandoned) {
  if (state_ == State::kIdle) return;
  if (state_ == State::kPrinting && !line_.empty() && !abandoned) {
    // A line without its LF yet: printed as far as it goes; nobody is left to tell.
    write_all(fd_, line_.data(), line_.size(), Clock::now() + time_limit_,
              [this] { check_stop(); });
  }
  line_.clear();
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  const bool refused = state_ == State::kRefusing;
  state_ = State::kIdle;
  after_close(refused, abandoned);
}

PathPrinter::PathPrinter(std::string path, std::chrono::milliseconds time_limit)
    : JobPrinter(time_limit),
      path_(std::move(path)),
      exceptions_at_start_(std::uncaught_exceptions()) {}

PathPrinter::~PathPrinter() { end_last_job(exceptions_at_start_); }

int PathPrinter::open_job() {
  // Non-blocking, so that a printer that stops taking paper, or a FIFO nobody reads, is a
  // time-out and not a program that hangs; a regular file never blocks anyway.
  const int flags = O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  int fd = ::open(path_.c_str(), flags);
  // A device that is not there is a printer that is switched off, not a file to make.
  if (fd < 0 && errno == ENOENT && !is_under_dev(path_)) {
    fd = ::open(path_.c_str(), flags | O_CREAT, 0666);
  }
  if (fd < 0) return -1;
  // A printer device takes every write as one transfer to the printer (one USB transfer for
  // usblp), so it gets whole lines; a file gets each character as it comes.
  struct stat st {};
  set_line_at_a_time(::fstat(fd, &st) == 0 && S_ISCHR(st.st_mode));
  return fd;
}

CommandPrinter::CommandPrinter(std::string command, bool quiet,
                               std::chrono::milliseconds time_limit)
    : JobPrinter(time_limit),
      command_(std::move(command)),
      quiet_(quiet),
      exceptions_at_start_(std::uncaught_exceptions()) {}

CommandPrinter::~CommandPrinter() {
  end_last_job(exceptions_at_start_);
  reap_finished();
  if (std::uncaught_exceptions() > exceptions_at_start_) {
    // The program is being stopped: nothing it started may run on without it.
    for (const Outlived& command : still_running_) tell_stopped(command.pid);
    still_running_.clear();
  }
  for (const Outlived& command : still_running_) {
    if (command.job_looked_printed)
      tell_failure_after_job({"the printer command \"" + command_ +
                                  "\" was still running when the program ended: whether it "
                                  "printed its listing is not known",
                              std::nullopt});
  }
}

namespace {

// In the child, before exec: `fd` becomes `target`, without close-on-exec.
void move_fd(int fd, int target) {
  if (fd == target)
    ::fcntl(fd, F_SETFD, 0);
  else
    ::dup2(fd, target);
}

}  // namespace

int CommandPrinter::open_job() {
  reap_finished();
  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return -1;
  const int null_fd = quiet_ ? ::open("/dev/null", O_WRONLY | O_CLOEXEC) : -1;
  if (quiet_ && null_fd < 0) {
    const int err = errno;
    ::close(pipe_fds[0]);
    ::close(pipe_fds[1]);
    errno = err;
    return -1;
  }

  char sh[] = "sh";
  char dash_c[] = "-c";
  char* argv[] = {sh, dash_c, command_.data(), nullptr};

  // fork rather than posix_spawn: the child has to give up the port grant itself, as ioperm
  // grants are inherited across fork and kept across exec. Signals are blocked over the fork,
  // so that none reaches the program's handlers in the child.
  sigset_t all, before;
  sigfillset(&all);
  ::sigprocmask(SIG_SETMASK, &all, &before);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setpgid(0, 0);  // a group of its own, which end_command can end whole
    if (child_setup_) child_setup_();
    StopSignals::defaults_for_child();
    move_fd(pipe_fds[0], STDIN_FILENO);
    if (quiet_) {
      move_fd(null_fd, STDOUT_FILENO);
      move_fd(null_fd, STDERR_FILENO);
    }
    // The command sees none of the program's files (trace, socket image, terminal handles).
    ::close_range(STDERR_FILENO + 1, ~0U, 0);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::execve("/bin/sh", argv, environ);
    ::_exit(127);  // as the shell does for a command it cannot run
  }
  const int fork_error = errno;
  ::sigprocmask(SIG_SETMASK, &before, nullptr);
  ::close(pipe_fds[0]);
  if (null_fd >= 0) ::close(null_fd);
  if (pid < 0) {
    ::close(pipe_fds[1]);
    errno = fork_error;
    return -1;
  }
  ::setpgid(pid, pid);  // as the child does, whichever runs first
  child_ = pid;
  child_reaped_ = false;
  set_line_at_a_time(true);
  // Non-blocking, so that a command that stops reading is a time-out, not a hung program.
  ::fcntl(pipe_fds[1], F_SETFL, O_NONBLOCK);
  return pipe_fds[1];
}

bool CommandPrinter::child_ended() {
  if (child_reaped_) return true;
  if (child_ < 0) return false;
  int status = 0;
  pid_t done;
  do done = ::waitpid(child_, &status, WNOHANG);
  while (done < 0 && errno == EINTR);
  if (done == child_) {
    child_status_ = status;
    child_reaped_ = true;
  } else if (done < 0) {
    child_status_ = 0;  // nobody's to reap (SIGCHLD ignored by whoever started us): unknown
    child_reaped_ = true;
  }
  return child_reaped_;
}

int CommandPrinter::line_written(int fd, Deadline deadline) {
  // The line is in the pipe; it is printed once the command has read it. A pipe tells nobody
  // when it has been emptied, so the wait looks at what is unread (FIONREAD): first giving the
  // processor to the command a few times, which is all a command that reads at once needs,
  // then in pauses that grow, so that a slow one costs no more than a few looks a second.
  constexpr int kYields = 16;
  auto pause = std::chrono::microseconds(20);
  for (int looks = 0;; ++looks) {
    int unread = 0;
    if (::ioctl(fd, FIONREAD, &unread) != 0) unread = 0;  // cannot tell: take it as read
    if (child_ended()) {
      if (child_status_ != 0) return EIO;  // failed: whatever it took is in doubt
      return unread > 0 ? EPIPE : 0;       // ended with the line unread: it is lost
    }
    if (unread == 0) return 0;
    if (Clock::now() >= deadline) return ETIMEDOUT;
    check_stop();
    if (looks < kYields) {
      ::sched_yield();
      continue;
    }
    pause_for(pause);
    pause = std::min<std::chrono::microseconds>(pause * 2, kWaitSlice);
  }
}

std::string CommandPrinter::reason_for(int err) {
  if (err != EPIPE && err != EIO) return JobPrinter::reason_for(err);
  // A broken pipe comes as the command ends: it has let its input go, so its end is near.
  constexpr auto kEndingTime = std::chrono::milliseconds(200);
  const auto deadline = Clock::now() + kEndingTime;
  while (!child_ended() && Clock::now() < deadline) pause_for(std::chrono::milliseconds(1));
  if (!child_ended() || child_status_ == 0) return JobPrinter::reason_for(err);
  if (WIFSIGNALED(child_status_))
    return "ended by signal " + std::to_string(WTERMSIG(child_status_)) + " (" +
           strsignal(WTERMSIG(child_status_)) + ")";
  return "exited with status " + std::to_string(WEXITSTATUS(child_status_));
}

LateFailure CommandPrinter::ended_after_job(int wait_status) const {
  LateFailure failure;
  std::string ending;
  if (WIFSIGNALED(wait_status)) {
    ending = "was ended by signal " + std::to_string(WTERMSIG(wait_status)) + " (" +
             strsignal(WTERMSIG(wait_status)) + ")";
  } else {
    failure.exit_status = WEXITSTATUS(wait_status);
    ending = "exited with status " + std::to_string(*failure.exit_status);
  }
  failure.message = "the printer command \"" + command_ + "\" " + ending +
                    " after the listing had gone to it: the listing may not be printed";
  return failure;
}

void CommandPrinter::after_close(bool refused, bool abandoned) {
  if (child_ < 0) return;
  // The command has its input's end: give it as long as a character may take to finish, so
  // that the job is complete when the program goes on; one that runs on is reaped later. A
  // command that failed its job is not waited for, as the listing has stopped already, nor is
  // one of a program on its way out.
  const bool wait = !refused && !abandoned;
  const auto deadline = Clock::now() + (wait ? time_limit() : std::chrono::milliseconds(0));
  auto pause = std::chrono::microseconds(50);
  while (!child_ended() && Clock::now() < deadline) {
    check_stop();
    pause_for(pause);
    pause = std::min<std::chrono::microseconds>(pause * 2, kWaitSlice);
  }
  if (!child_ended() && abandoned) {
    tell_stopped(child_);
  } else if (!child_ended()) {
    still_running_.push_back({child_, wait});
  } else if (wait && child_status_ != 0) {
    tell_failure_after_job(ended_after_job(child_status_));
  }
  child_ = -1;
  child_reaped_ = false;
}

void CommandPrinter::tell_stopped(pid_t pid) const {
  tell_failure_after_job({"the printer command \"" + command_ + "\" " + end_command(pid) +
                              " as the program was stopped: its listing may not be printed whole",
                          std::nullopt});
}

void CommandPrinter::reap_finished() {
  std::erase_if(still_running_, [this](const Outlived& command) {
    int status = 0;
    const pid_t done = ::waitpid(command.pid, &status, WNOHANG);
    if (done == command.pid && command.job_looked_printed && status != 0)
      tell_failure_after_job(ended_after_job(status));
    return done == command.pid || done < 0;
  });
}

}  // namespace eprom
