#include "host/ground/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/exit_status.h"
#include "host/ground/printable.h"

namespace eprom {

bool guard_standard_descriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor is this one, as those below it are open.
    const int opened = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (opened != fd) {
      if (opened >= 0) ::close(opened);
      return false;
    }
  }
  return true;
}

namespace {

// Why a write to standard output failed at a flush before the last: standard output is one a
// process, and so is this.
int earlier_output_error = 0;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables)

}  // namespace

void standard_output_failed() {
  if (earlier_output_error == 0) earlier_output_error = errno;
}

void flush_standard_output() {
  errno = 0;
  if (std::fflush(stdout) != 0) standard_output_failed();
}

int finish_standard_output(int status) {
  errno = 0;
  bool failed = std::fflush(stdout) != 0;
  int error = errno != 0 ? errno : earlier_output_error;
  failed = failed || std::ferror(stdout) != 0;
  if (std::fclose(stdout) != 0 && !failed) {
    failed = true;
    error = errno;
  }
  if (!failed) return status;
  tell_error(std::string("write error on standard output") +
             (error != 0 ? std::string(": ") + std::strerror(error) : std::string()));
  return status == 0 ? kStatusNotDone : status;
}

}  // namespace eprom
