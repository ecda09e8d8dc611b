#include "host/printer/printer_targets.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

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

int milliseconds_until(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Waits until `fd` takes more or reports an error; false when the deadline passed first.
bool wait_writable(int fd, Clock::time_point deadline) {
  for (;;) {
    pollfd p{fd, POLLOUT, 0};
    const int ready = ::poll(&p, 1, milliseconds_until(deadline));
    if (ready > 0) return true;  // writable, or an error the next write reports
    if (ready == 0) return false;
    if (errno != EINTR) return true;
  }
}

// Writes all of `data`; gives 0 or the errno of the failure (ETIMEDOUT when the target kept
// the data waiting past the deadline).
int write_all(int fd, const uint8_t* data, std::size_t size, Clock::time_point deadline) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n > 0) {
      data += n;
      size -= static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!wait_writable(fd, deadline)) return ETIMEDOUT;
      continue;
    }
    return n < 0 ? errno : EIO;
  }
  return 0;
}

bool is_under_dev(const std::string& path) { return path.rfind("/dev/", 0) == 0; }

constexpr int kPipeBytes = 4096;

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

uint8_t JobPrinter::print_char(uint8_t ch) {
  if (state_ == State::kIdle) {
    fd_ = open_job();
    state_ = State::kPrinting;
    if (fd_ < 0) return refuse(errno);
  }
  if (state_ == State::kRefusing) return refusal_;
  if (!line_at_a_time_) {
    const int err = write_all(fd_, &ch, 1, Clock::now() + time_limit_);
    return err == 0 ? kPrinterSelected : refuse(err);
  }
  // A line is held back until its LF (or until it grows implausibly long), so a failure of
  // the target shows at the LF at the latest: the listing tests it and stops there.
  line_.push_back(ch);
  if (ch != '\n' && line_.size() < kLongestLine) return kPrinterSelected;
  const int err = write_all(fd_, line_.data(), line_.size(), Clock::now() + time_limit_);
  line_.clear();
  return err == 0 ? kPrinterSelected : refuse(err);
}

uint8_t JobPrinter::refuse(int err) {
  state_ = State::kRefusing;
  refusal_ = printer_status_for(err);
  line_.clear();
  return refusal_;
}

void JobPrinter::end_job() {
  if (state_ == State::kIdle) return;
  if (state_ == State::kPrinting && !line_.empty()) {
    // A line without its LF yet: printed as far as it goes; nobody is left to tell.
    write_all(fd_, line_.data(), line_.size(), Clock::now() + time_limit_);
  }
  line_.clear();
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  const bool refused = state_ == State::kRefusing;
  state_ = State::kIdle;
  after_close(refused);
}

PathPrinter::PathPrinter(std::string path, std::chrono::milliseconds time_limit)
    : JobPrinter(time_limit), path_(std::move(path)) {}

PathPrinter::~PathPrinter() { end_job(); }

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
    : JobPrinter(time_limit), command_(std::move(command)), quiet_(quiet) {}

CommandPrinter::~CommandPrinter() {
  end_job();
  reap_finished();
}

int CommandPrinter::open_job() {
  reap_finished();
  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return -1;

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[0], STDIN_FILENO);
  if (quiet_) {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  }
  // The command sees none of the program's files (trace, socket image, terminal handles).
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);

  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  char sh[] = "sh";
  char dash_c[] = "-c";
  char* argv[] = {sh, dash_c, command_.data(), nullptr};
  pid_t pid = -1;
  const int err = ::posix_spawn(&pid, "/bin/sh", &actions, &attr, argv, environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_fds[0]);
  if (err != 0) {
    ::close(pipe_fds[1]);
    errno = err;
    return -1;
  }
  child_ = pid;
  set_line_at_a_time(true);
  // Non-blocking, so that a command that stops reading is a time-out, not a hung program.
  ::fcntl(pipe_fds[1], F_SETFL, O_NONBLOCK);
  // A command that ends without reading its input is only noticed once the pipe is full or
  // the command has gone. The pipe is kept small (one page, 4 KB, as against 64 KB), so that
  // no more than about 50 lines can vanish that way, and a whole chip's listing never does.
  ::fcntl(pipe_fds[1], F_SETPIPE_SZ, kPipeBytes);
  return pipe_fds[1];
}

void CommandPrinter::after_close(bool refused) {
  if (child_ < 0) return;
  // The command has its input's end: give it as long as a character may take to finish, so
  // that the job is complete when the program goes on; one that runs on is reaped later. A
  // command that failed its job is not waited for: the listing has stopped already.
  const auto deadline = refused ? Clock::now() : Clock::now() + time_limit();
  for (;;) {
    int status = 0;
    const pid_t done = ::waitpid(child_, &status, WNOHANG);
    if (done == child_ || (done < 0 && errno != EINTR)) break;
    if (Clock::now() >= deadline) {
      still_running_.push_back(child_);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  child_ = -1;
}

void CommandPrinter::reap_finished() {
  std::erase_if(still_running_, [](pid_t pid) {
    int status = 0;
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    return done == pid || done < 0;
  });
}

}  // namespace eprom
