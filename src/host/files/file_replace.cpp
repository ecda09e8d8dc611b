#include "host/files/file_replace.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <random>
#include <string_view>
#include <vector>

namespace eprom {

namespace {

constexpr int kMostLinks = 40;
constexpr int kNameAttempts = 100;
// A nameless file could not be given a name (no /proc to reach it by): make a named one.
constexpr int kUseNamedFile = -1;

struct Place {
  std::string dir;
  std::string base;
};

Place split_path(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

ReplaceResult failure(int error, ReplaceStatus status = ReplaceStatus::kNotWritten) {
  ReplaceResult r;
  r.status = status;
  r.error = error;
  return r;
}

// `written`, where given, learns how many bytes from the start reached the file.
int write_all(int fd, std::span<const uint8_t> data, std::size_t* written = nullptr) {
  std::size_t done = 0;
  int error = 0;
  while (done < data.size()) {
    const ssize_t n = pwrite(fd, data.data() + done, data.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = n < 0 ? errno : ENOSPC;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  if (written != nullptr) *written = done;
  return error;
}

int sync_file(int fd) { return fsync(fd) != 0 && errno != EINVAL ? errno : 0; }

// The file's data on the disk: written, cut to its length, synced (unless `sync` is false).
int fill(int fd, std::span<const uint8_t> data, bool sync = true) {
  if (const int e = write_all(fd, data)) return e;
  if (ftruncate(fd, static_cast<off_t>(data.size())) != 0) return errno;
  return sync ? sync_file(fd) : 0;
}

// Hidden names nobody else chose: one for a nameless file about to be renamed into place (it
// is complete), one for a file written under its name where no nameless file can be made.
constexpr char kLinkedPrefix[] = ".eprom-";
constexpr char kWrittenPrefix[] = ".eprom~";
// A file written under its name whose writer holds no lock and that has not changed for this
// long was left by a writer that died.
constexpr time_t kAbandonedAfterSeconds = 600;

std::string temp_name(const char* prefix, uint32_t suffix) {
  char name[32];
  std::snprintf(name, sizeof name, "%s%08x", prefix, static_cast<unsigned>(suffix));
  return name;
}

std::string random_temp_name(const char* prefix) {
  std::random_device random;
  return temp_name(prefix, static_cast<uint32_t>(random()));
}

std::string own_temp_name(const char* prefix, const std::string& base) {
  uint32_t hash = 2166136261u;  // FNV-1a
  for (const char c : base) hash = (hash ^ static_cast<uint8_t>(c)) * 16777619u;
  return temp_name(prefix, hash);
}

struct TempFile {
  UniqueFd fd;
  std::string name;  // empty for a file no name reaches yet
};

// A process killed in the instant between giving its new file a hidden name and renaming it
// leaves that name behind; nothing on Linux closes that gap. The name is removed here once no
// process holds its lock (a written file's writer takes the lock just after making it, so one
// not changed for a while is needed too); true when it has gone.
bool remove_leftover(int dir, const std::string& name, bool linked) {
  const UniqueFd file(
      openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat info {};
  if (!file || fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  if (!linked && time(nullptr) - info.st_mtime < kAbandonedAfterSeconds) return false;
  return flock(file.get(), LOCK_EX | LOCK_NB) == 0 && unlinkat(dir, name.c_str(), 0) == 0;
}

// A new file in `dir` for `base`: nameless where the file system can make one, else under a
// hidden name that no other file had.
int make_temp(int dir, const std::string& base, mode_t mode, bool named, TempFile& temp) {
  // Each is locked while its writer lives, which tells a leftover from a file still at work.
  if (!named) {
    temp.fd.reset(openat(dir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
    if (temp.fd) {
      flock(temp.fd.get(), LOCK_EX | LOCK_NB);
      return 0;
    }
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return errno;
  }
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    // The file's own name first, then (another writer of the same file at work) any other.
    temp.name =
        attempt < 2 ? own_temp_name(kWrittenPrefix, base) : random_temp_name(kWrittenPrefix);
    temp.fd.reset(openat(dir, temp.name.c_str(),
                         O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, mode));
    if (temp.fd) {
      flock(temp.fd.get(), LOCK_EX | LOCK_NB);
      return 0;
    }
    if (errno != EEXIST) break;
    if (attempt == 0 && !remove_leftover(dir, temp.name, false)) attempt = 1;
  }
  const int e = errno;
  temp.name.clear();
  return e;
}

void discard(int dir, TempFile& temp) {
  if (!temp.name.empty()) unlinkat(dir, temp.name.c_str(), 0);
  temp.name.clear();
  temp.fd.reset();
}

// Gives the nameless file `fd` the name `name` in `dir`.
int link_nameless(int fd, int dir, const std::string& name) {
  char proc[64];
  std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
  if (linkat(AT_FDCWD, proc, dir, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
  const int e = errno;
  if (e != ENOENT) return e;
  // No /proc: the descriptor itself, which only a process with CAP_DAC_READ_SEARCH may link.
  if (linkat(fd, "", dir, name.c_str(), AT_EMPTY_PATH) == 0) return 0;
  return errno == EEXIST ? EEXIST : kUseNamedFile;
}

// The rename is on the disk only once its folder is: a failed sync is a failed write. A folder
// opened with O_PATH (one that may not be read) cannot be synced (EBADF), and some file
// systems sync no folders (EINVAL): the rename is then as safe as they make it.
int sync_directory(int dir) {
  if (fsync(dir) == 0) return 0;
  return errno == EBADF || errno == EINVAL || errno == EROFS ? 0 : errno;
}

ReplaceResult done(int dir, TempFile& temp, const ReplaceOptions& options) {
  const int unsynced = options.durable ? sync_directory(dir) : 0;
  ReplaceResult r;
  r.status = unsynced == 0 ? ReplaceStatus::kDone : ReplaceStatus::kFolderNotSynced;
  r.error = unsynced;
  if (options.lock) r.file = std::move(temp.fd);
  return r;
}

// A name that is not there yet: the file appears under it complete, or not at all.
ReplaceResult create_new(int dir, const std::string& base, std::span<const uint8_t> data,
                         const ReplaceOptions& options) {
  for (const bool named : {false, true}) {
    TempFile temp;
    if (const int e = make_temp(dir, base, options.new_mode, named, temp)) return failure(e);
    if (const int e = fill(temp.fd.get(), data, options.durable)) {
      discard(dir, temp);
      return failure(e);
    }
    if (temp.name.empty()) {
      const int e = link_nameless(temp.fd.get(), dir, base);
      if (e == kUseNamedFile) continue;
      if (e != 0) return failure(e);
      return done(dir, temp, options);
    }
    if (linkat(dir, temp.name.c_str(), dir, base.c_str(), 0) == 0) {
      unlinkat(dir, temp.name.c_str(), 0);
      temp.name.clear();
      return done(dir, temp, options);
    }
    const int e = errno;
    // A file system without hard links: the rename, which cannot tell a new name from a taken
    // one.
    if (e != EEXIST && !options.only_new &&
        renameat(dir, temp.name.c_str(), dir, base.c_str()) == 0) {
      temp.name.clear();
      return done(dir, temp, options);
    }
    discard(dir, temp);
    return failure(e);
  }
  return failure(ENOENT);
}

int read_all(int fd, std::vector<uint8_t>& data) {
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = pread(fd, data.data() + done, data.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  data.resize(done);
  return 0;
}

// The old file itself takes the new contents; what it held is kept in memory until the new
// contents are on the disk, and written back if they cannot be.
ReplaceResult write_in_place(int dir, const std::string& base, std::span<const uint8_t> data) {
  const UniqueFd fd(openat(dir, base.c_str(), O_RDWR | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
  if (!fd) return failure(errno);
  struct stat info {};
  if (fstat(fd.get(), &info) != 0) return failure(errno);
  if (!S_ISREG(info.st_mode)) return failure(EINVAL);
  if (static_cast<uint64_t>(info.st_size) > kLargestHeldFile) return failure(EFBIG);
  std::vector<uint8_t> held(static_cast<std::size_t>(info.st_size));
  if (const int e = read_all(fd.get(), held)) return failure(e);
  std::size_t written = 0;
  const int e = write_all(fd.get(), data, &written);
  int ended = e;
  if (ended == 0 && ftruncate(fd.get(), static_cast<off_t>(data.size())) != 0) ended = errno;
  if (ended == 0) ended = sync_file(fd.get());
  ReplaceResult r;
  r.in_place = true;
  if (ended == 0) {
    r.status = ReplaceStatus::kDone;
    return r;
  }
  r.error = ended;
  // A write that stopped part-way (a full disk, the file-size limit) changed only the bytes
  // before where it stopped: those are put back, and the length. Past a limit that the old
  // file already crosses, putting back all of it would fail where nothing was changed.
  const std::span<const uint8_t> changed =
      e != 0 ? std::span<const uint8_t>(held).first(std::min(written, held.size()))
             : std::span<const uint8_t>(held);
  const bool restored = write_all(fd.get(), changed) == 0 &&
                        ftruncate(fd.get(), static_cast<off_t>(held.size())) == 0 &&
                        sync_file(fd.get()) == 0;
  r.status = restored ? ReplaceStatus::kNotWritten : ReplaceStatus::kDamaged;
  return r;
}

bool may_go_in_place(int error) { return error == EACCES || error == EPERM; }

// The new file takes the old one's place by a rename where the name then stands for the same
// thing as before: same owner, group and mode, no other links. Otherwise the write goes in
// place.
ReplaceResult replace_existing(int dir, const std::string& base, const struct stat& old,
                               std::span<const uint8_t> data, const ReplaceOptions& options) {
  // A file that may not be written is not replaced either, whatever the directory allows.
  if (faccessat(dir, base.c_str(), W_OK, AT_EACCESS) != 0) return failure(errno);
  if (old.st_nlink > 1) return write_in_place(dir, base, data);
  const mode_t mode = old.st_mode & 07777;
  for (const bool named : {false, true}) {
    TempFile temp;
    if (const int e = make_temp(dir, base, 0600, named, temp)) {
      if (may_go_in_place(e)) return write_in_place(dir, base, data);
      return failure(e);
    }
    // Owner and group before the mode: a change of owner clears the set-id bits.
    struct stat made {};
    if (fchown(temp.fd.get(), old.st_uid, old.st_gid) != 0 || fchmod(temp.fd.get(), mode) != 0 ||
        fstat(temp.fd.get(), &made) != 0 || (made.st_mode & 07777) != mode) {
      discard(dir, temp);
      return write_in_place(dir, base, data);
    }
    if (const int e = fill(temp.fd.get(), data, options.durable)) {
      discard(dir, temp);
      return failure(e);
    }
    if (temp.name.empty()) {
      int e = EEXIST;
      for (int attempt = 0; attempt < kNameAttempts && e == EEXIST; ++attempt) {
        // The file's own hidden name first: a copy left there by a writer that was killed
        // goes, one whose writer is at work is left to it and another name taken.
        temp.name =
            attempt < 2 ? own_temp_name(kLinkedPrefix, base) : random_temp_name(kLinkedPrefix);
        e = link_nameless(temp.fd.get(), dir, temp.name);
        if (e == EEXIST && attempt == 0 && !remove_leftover(dir, temp.name, true)) attempt = 1;
      }
      if (e != 0) temp.name.clear();
      if (e == kUseNamedFile) continue;
      if (e != 0) return failure(e);
    }
    if (renameat(dir, temp.name.c_str(), dir, base.c_str()) != 0) {
      const int e = errno;
      discard(dir, temp);
      // A sticky directory, a mount on the name: what the name is cannot change, its contents
      // can.
      if (may_go_in_place(e) || e == EBUSY) return write_in_place(dir, base, data);
      return failure(e);
    }
    temp.name.clear();
    return done(dir, temp, options);
  }
  return failure(ENOENT);
}

}  // namespace

std::string linked_copy_name(const std::string& base) { return own_temp_name(kLinkedPrefix, base); }

std::string replace_failure_text(const ReplaceResult& result) {
  std::string why = std::strerror(result.error);
  if (result.status == ReplaceStatus::kDamaged) why += "; its old contents could not be put back";
  if (result.status == ReplaceStatus::kFolderNotSynced)
    why = "its folder could not be synced to the disk (" + why +
          "); a power cut may still bring back its old contents";
  return why;
}

int sync_folder_of(const std::string& path) {
  std::string target;
  if (!follow_links(path, target)) target = path;
  const Place place = split_path(target);
  const UniqueFd dir(open(place.dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // A folder that cannot be opened to sync it is no fault of the file's.
  return dir ? sync_directory(dir.get()) : 0;
}

bool follow_links(const std::string& path, std::string& target) {
  std::string at = path;
  for (int hop = 0; hop <= kMostLinks; ++hop) {
    struct stat info {};
    if (lstat(at.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
      target = at;
      return true;
    }
    std::vector<char> text(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : PATH_MAX) +
                           1);
    const ssize_t n = readlink(at.c_str(), text.data(), text.size());
    if (n < 0) return false;
    if (n == 0 || static_cast<std::size_t>(n) >= text.size()) {
      errno = ENOENT;  // emptied or changed while it was read
      return false;
    }
    std::string next(text.data(), static_cast<std::size_t>(n));
    if (next.front() != '/') {
      const std::size_t slash = at.rfind('/');
      if (slash != std::string::npos) next.insert(0, at, 0, slash + 1);
    }
    at = next;
  }
  errno = ELOOP;
  return false;
}

ReplaceResult replace_file(const std::string& path, std::span<const uint8_t> data,
                           const ReplaceOptions& options) {
  // A name that changes under the routine (made, or made a link) is looked at again.
  for (int attempt = 0; attempt < 3; ++attempt) {
    std::string target;
    if (!follow_links(path, target)) return failure(errno);
    const Place place = split_path(target);
    if (place.base.empty()) return failure(EISDIR);
    UniqueFd dir(open(place.dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir) dir.reset(open(place.dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!dir) return failure(errno);
    struct stat old {};
    if (fstatat(dir.get(), place.base.c_str(), &old, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT) return failure(errno);
      ReplaceResult r = create_new(dir.get(), place.base, data, options);
      if (r.error == EEXIST && !options.only_new) continue;
      return r;
    }
    if (S_ISLNK(old.st_mode)) continue;
    if (options.only_new) return failure(EEXIST);
    if (!S_ISREG(old.st_mode)) return failure(S_ISDIR(old.st_mode) ? EISDIR : EINVAL);
    return replace_existing(dir.get(), place.base, old, data, options);
  }
  return failure(ELOOP);
}

}  // namespace eprom
