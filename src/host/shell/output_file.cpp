/*
 * Replaces a file in one step: the constructor makes a temporary file beside the target, commit()
 * fills it, syncs it and renames it over the target, and the destructor removes it if the rename
 * did not happen.
 */
#include "host/shell/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace eprom {

PendingOutput::PendingOutput(const std::string& target) : target_(target) {
  struct stat st {};
  if (stat(target.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode))
      throw std::runtime_error("cannot write \"" + target + "\": not an ordinary file");
    if (access(target.c_str(), W_OK) != 0)
      throw std::runtime_error("cannot write \"" + target + "\": " + std::strerror(errno));
  }
  const std::size_t slash = target.find_last_of('/');
  const std::string dir = slash == std::string::npos ? "." : target.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  // The same directory keeps the rename within one file system: "out/fw.bin" gives
  // "out/.fw.bin.XXXXXX".
  std::string pattern = (slash == std::string::npos ? std::string() : dir) + "." + base + ".XXXXXX";
  // mkstemp writes the chosen name into its argument, so it needs a writable, terminated copy.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  fd_ = mkstemp(name.data());
  if (fd_ < 0) throw std::runtime_error("cannot write \"" + target + "\": " + std::strerror(errno));
  temp_ = name.data();
  // The new file gets the mode a newly created one would have.
  const mode_t mask = umask(0);
  // umask can be read only by setting it, so it is put back at once; 022 gives mode 0644.
  umask(mask);
  fchmod(fd_, 0666 & ~mask);
}

PendingOutput::~PendingOutput() {
  if (fd_ >= 0) close(fd_);
  if (!temp_.empty()) unlink(temp_.c_str());
}

bool PendingOutput::commit(const std::string& data, std::string& why) {
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = write(fd_, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write of 0 bytes sets no errno and is reported as a full disk.
      why = std::strerror(n < 0 ? errno : ENOSPC);
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  if (fsync(fd_) != 0 || close(fd_) != 0) {
    fd_ = -1;
    why = std::strerror(errno);
    return false;
  }
  fd_ = -1;
  if (rename(temp_.c_str(), target_.c_str()) != 0) {
    why = std::strerror(errno);
    return false;
  }
  // An empty name tells the destructor that there is nothing to unlink.
  temp_.clear();
  return true;
}

}  // namespace eprom
