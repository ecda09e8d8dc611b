/*
 * Moves images through open descriptors, FIFOs and character devices, and leaves other paths to
 * write_image. ReadOutput::open comes before write and to_terminal: it settles the destination in
 * fd_, where a negative value means a path written by name. A read or write call broken off by a
 * signal goes through StopSignals::check before it is tried again. Read failures are thrown as
 * ImageError, while open and write return theirs.
 */
#include "host/shell/job_streams.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/files/image_files.h"
#include "host/ground/stop_signals.h"
#include "host/ground/stream_names.h"

namespace eprom {

namespace {

// Keeps a reference to the name, so that string must outlive the source.
class DescriptorSource : public ImageSource {
 public:
  DescriptorSource(int fd, const std::string& name) : fd_(fd), name_(name) {}
  std::size_t read(char* to, std::size_t room) override {
    for (;;) {
      const ssize_t n = ::read(fd_, to, room);
      // Zero is the end of the stream; a count below `room` is not.
      if (n >= 0) return static_cast<std::size_t>(n);
      if (errno == EINTR) {
        StopSignals::check();
        continue;
      }
      if (errno == EAGAIN && wait_for(POLLIN)) continue;
      throw ImageError("cannot read the image from " + name_ + ": " + std::strerror(errno));
    }
  }

 private:
  // A descriptor left non-blocking by whoever passed it on is waited for as a blocking one.
  bool wait_for(short events) const {
    pollfd p{fd_, events, 0};
    return ::poll(&p, 1, -1) >= 0 || errno == EINTR;
  }

  int fd_;
  const std::string& name_;
};

Result<void> write_all(int fd, std::span<const uint8_t> data) {
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n > 0) {
      // A pipe may take only part: after 4096 of 8192 bytes the next write starts at 4096.
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) {
      StopSignals::check();
      continue;
    }
    if (n < 0 && errno == EAGAIN) {
      pollfd p{fd, POLLOUT, 0};
      if (::poll(&p, 1, -1) >= 0 || errno == EINTR) continue;
    }
    // A write that returns 0 sets no errno, so it has its own text.
    return Failure{n < 0 ? std::strerror(errno) : "nothing was taken"};
  }
  return {};
}

}  // namespace

Image read_image_from_descriptor(int fd, const std::string& name, const ImageReadRules& rules) {
  // F_GETFL changes nothing and fails on a descriptor that is not open, which is so reported
  // before any reading.
  if (::fcntl(fd, F_GETFL) == -1)
    throw ImageError("cannot read the image from " + name + ": " + std::strerror(errno));
  DescriptorSource source(fd, name);
  return read_image(source, name, rules);
}

Result<void> ReadOutput::open(const std::string& name) {
  name_ = name;
  shown_ = stream_shown(name, StreamUse::kWrite);
  if (const auto fd = named_descriptor(name, StreamUse::kWrite)) {
    const int flags = ::fcntl(*fd, F_GETFL);
    if (flags == -1)
      return Failure{"cannot write " + shown_ + ": descriptor " + std::to_string(*fd) +
                     " is not open"};
    if ((flags & O_ACCMODE) == O_RDONLY)
      return Failure{"cannot write " + shown_ + ": descriptor " + std::to_string(*fd) +
                     " is open for reading only"};
    fd_ = *fd;
    return {};
  }
  struct stat info {};
  // A path that does not exist fails stat and goes on to the check for ordinary files.
  if (::stat(name.c_str(), &info) == 0 && (S_ISFIFO(info.st_mode) || S_ISCHR(info.st_mode))) {
    // A FIFO waits here for its reader; a signal breaks the wait off.
    opened_.reset(::open(name.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
    if (!opened_) return Failure{"cannot write " + shown_ + ": " + std::strerror(errno)};
    fd_ = opened_.get();
    return {};
  }
  if (const std::string problem = output_file_problem(name); !problem.empty())
    return Failure{"cannot write " + shown_ + ": " + problem};
  return {};
}

bool ReadOutput::to_terminal() const { return fd_ >= 0 && ::isatty(fd_) == 1; }

Result<void> ReadOutput::write(std::span<const uint8_t> data) {
  if (fd_ < 0) return write_image(name_, data);
  // write_all bypasses stdio, so text still buffered in stdout must go out first to keep its place
  // ahead of the image.
  if (fd_ == STDOUT_FILENO && std::fflush(stdout) != 0) return Failure{std::strerror(errno)};
  return write_all(fd_, data);
}

}  // namespace eprom
