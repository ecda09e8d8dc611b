#include "host/files/run_lock.h"

#include <sys/file.h>

#include <cerrno>
#include <cstring>

namespace eprom {

namespace {

// The lock holds only if the file is still the one under the name: a run that replaced it
// meanwhile has put a new one there (locked, as the next look will find).
RunLock still_named(const std::string& path, const struct stat& info) {
  struct stat now {};
  if (stat(path.c_str(), &now) != 0 || now.st_dev != info.st_dev || now.st_ino != info.st_ino)
    return RunLock::kReplaced;
  return RunLock::kHeld;
}

}  // namespace

RunLock lock_for_run(int fd, const std::string& path, const struct stat& info,
                     const std::string& name, std::string& why) {
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    why = errno == EWOULDBLOCK ? name + " is in use by another run of eprom"
                               : "cannot lock " + name + ": " + std::strerror(errno);
    return RunLock::kRefused;
  }
  return still_named(path, info);
}

RunLock wait_for_lock(int fd, const std::string& path, const struct stat& info,
                      const std::string& name, std::string& why,
                      const std::function<void()>& interrupted) {
  while (flock(fd, LOCK_EX) != 0) {
    if (errno != EINTR) {
      why = "cannot lock " + name + ": " + std::strerror(errno);
      return RunLock::kRefused;
    }
    if (interrupted) interrupted();
  }
  return still_named(path, info);
}

}  // namespace eprom
