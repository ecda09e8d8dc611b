#include "host/files/image_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "host/files/file_replace.h"
#include "host/files/run_lock.h"
#include "host/ground/printable.h"

namespace eprom {

namespace {

constexpr int kOpenAttempts = 5;

const char* kind_of(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  return "something else";
}

// No write permission at all counts as read-only even for root, as it does for DOS names.
bool read_only(const struct stat& info, const std::string& path) {
  return (info.st_mode & 0222) == 0 || faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0;
}

bool read_held(int fd, std::vector<uint8_t>& data) {
  // Room for what the file holds and a byte more, so that a file longer than it said shows;
  // the room grows as far as kLongestImage + 1 when the file keeps going.
  struct stat info {};
  const std::size_t said = fstat(fd, &info) == 0 && info.st_size > 0
                               ? std::min(static_cast<std::size_t>(info.st_size), kLongestImage)
                               : 0;
  data.assign(said + 1, 0);
  std::size_t done = 0;
  for (;;) {
    if (done == data.size()) {
      if (data.size() > kLongestImage) break;
      data.resize(std::min(data.size() * 2, kLongestImage + 1));
    }
    const ssize_t n = pread(fd, data.data() + done, data.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  data.resize(done);
  return true;
}

}  // namespace

Result<void> SocketFile::open(const std::string& path, std::size_t size) {
  path_ = path;
  const std::string name = "the socket file " + quoted(path);
  for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
    // Not blocking: the name of a FIFO must not hang the start.
    UniqueFd fd(::open(path.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd && errno == ENOENT) {
      const std::vector<uint8_t> erased(size, 0xFF);
      ReplaceOptions options;
      options.only_new = true;
      options.lock = true;
      ReplaceResult made = replace_file(path, erased, options);
      if (made.error == EEXIST) continue;  // another run made it just now: look again
      if (!made.ok()) {
        // Made, but not surely on the disk: a run refused at its start leaves nothing.
        if (made.status == ReplaceStatus::kFolderNotSynced) unlink(path.c_str());
        return Failure{"cannot create " + name + ": " + replace_failure_text(made)};
      }
      held_ = std::move(made.file);
      contents_ = erased;
      made_ = true;
      return {};
    }
    if (!fd) {
      const int e = errno;
      struct stat info {};
      if (stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
        return Failure{name + " is " + kind_of(info.st_mode) + ", not a regular file"};
      if (e == EACCES || e == EROFS) {
        const UniqueFd readable(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (readable) return Failure{name + " is read-only; the part is written back to it"};
      }
      return Failure{"cannot read " + name + ": " + std::strerror(e)};
    }
    struct stat info {};
    if (fstat(fd.get(), &info) != 0)
      return Failure{"cannot read " + name + ": " + std::strerror(errno)};
    if (!S_ISREG(info.st_mode))
      return Failure{name + " is " + kind_of(info.st_mode) + ", not a regular file"};
    if (read_only(info, path))
      return Failure{name + " is read-only; the part is written back to it"};
    std::string why;
    const RunLock lock = lock_for_run(fd.get(), path, info, name, why);
    if (lock == RunLock::kRefused) return Failure{why};
    if (lock == RunLock::kReplaced) continue;
    if (!read_held(fd.get(), contents_))
      return Failure{"cannot read " + name + ": " + std::strerror(errno)};
    fcntl(fd.get(), F_SETFL, fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
    held_ = std::move(fd);
    return {};
  }
  return Failure{"cannot lock " + name + ": it keeps changing"};
}

Result<void> SocketFile::write(std::span<const uint8_t> data, bool durable) {
  ReplaceOptions options;
  options.lock = true;
  options.durable = durable;
  ReplaceResult r = replace_file(path_, data, options);
  // The old file's lock goes with it; the new one was locked before its name appeared.
  if (r.file) held_ = std::move(r.file);
  if (r.ok()) return {};
  return Failure{replace_failure_text(r)};
}

Result<void> SocketFile::sync() {
  if (fsync(held_.get()) != 0 && errno != EINVAL) return Failure{std::strerror(errno)};
  // The entry was put there by a rename, which is on the disk once the folder is.
  if (const int e = sync_folder_of(path_); e != 0)
    return Failure{std::string("its folder could not be synced (") + std::strerror(e) + ")"};
  return {};
}

void SocketFile::unmake() {
  if (!made_ || !held_) return;
  struct stat held {};
  struct stat named {};
  if (fstat(held_.get(), &held) == 0 && lstat(path_.c_str(), &named) == 0 &&
      held.st_dev == named.st_dev && held.st_ino == named.st_ino)
    unlink(path_.c_str());
  made_ = false;
  held_.reset();
}

std::string output_file_problem(const std::string& path) {
  std::string target;
  if (!follow_links(path, target)) return std::string("cannot be reached: ") + std::strerror(errno);
  struct stat info {};
  if (stat(target.c_str(), &info) == 0) {
    if (!S_ISREG(info.st_mode))
      return std::string("is ") + kind_of(info.st_mode) + ", not a regular file";
    if (read_only(info, target)) return "is read-only";
    return {};
  }
  if (errno != ENOENT) return std::string("cannot be reached: ") + std::strerror(errno);
  const std::size_t slash = target.rfind('/');
  const std::string dir =
      slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
  if (faccessat(AT_FDCWD, dir.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
    return std::string("cannot be made: ") + std::strerror(errno);
  return {};
}

Result<void> write_image(const std::string& path, std::span<const uint8_t> data) {
  const ReplaceResult r = replace_file(path, data);
  if (r.ok()) return {};
  return Failure{replace_failure_text(r)};
}

}  // namespace eprom
