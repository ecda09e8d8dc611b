#include "host/files/host_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/files/dos_errors.h"
#include "host/files/file_replace.h"
#include "host/files/host_paths.h"

namespace eprom {

namespace {

bool is_separator(char ch) { return ch == '\\' || ch == '/'; }

// What open, create, rename and delete refuse to act on, as DOS refuses them (5): anything
// but a regular file, and a read-only one where it would be changed.
uint16_t refuse(const std::string& path, const struct stat& info, bool changes_it) {
  if (!S_ISREG(info.st_mode)) return kDosAccessDenied;
  if (changes_it && hostpath::read_only(path, info)) return kDosAccessDenied;
  return 0;
}

// The most a temporary file of 5Ah takes: far more than any image.
constexpr std::size_t kLargestTemp = std::size_t{16} << 20;

}  // namespace

HostFiles::HostFiles() : temp_names_(std::random_device{}() ^ static_cast<unsigned>(getpid())) {}

HostFiles::~HostFiles() {
  for (Open& o : open_) {
    if (o.fd >= 0) ::close(o.fd);
  }
}

bool HostFiles::handle_free() const {
  return std::any_of(open_.begin(), open_.end(), [](const Open& o) { return !o.used(); });
}

uint16_t HostFiles::take_handle(int fd, std::string temp) {
  for (std::size_t i = 0; i < open_.size(); ++i) {
    if (!open_[i].used()) {
      open_[i] = Open{fd, false, std::move(temp)};
      return static_cast<uint16_t>(kFirstHandle + i);
    }
  }
  return 0;  // never reached: callers make sure of a free handle first
}

HostFiles::Open* HostFiles::handle(uint16_t h) {
  if (h < kFirstHandle || h >= kFirstHandle + kHandles) return nullptr;
  Open& o = open_[h - kFirstHandle];
  return o.used() ? &o : nullptr;
}

DosResult HostFiles::host_failure(int error) {
  host_error_ = error;
  return DosResult::failure(dos_error_of(error));
}

DosResult HostFiles::open(const char* name, uint8_t access) {
  static constexpr int kModes[] = {O_RDONLY, O_WRONLY, O_RDWR};
  if (access > 2) return DosResult::failure(kDosInvalidAccessCode);
  const hostpath::Resolved r = hostpath::resolve_file(name, &kept_);
  if (r.error != 0) return DosResult::failure(r.error);
  if (!r.exists) return DosResult::failure(kDosFileNotFound);
  if (!handle_free()) return DosResult::failure(kDosTooManyOpenFiles);
  // Not blocking, so that a pipe's name cannot hang the open; it is refused just below.
  const int fd = ::open(r.path.c_str(), kModes[access] | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return host_failure(errno);
  struct stat info {};
  if (fstat(fd, &info) != 0) {
    const DosResult failed = host_failure(errno);
    ::close(fd);
    return failed;
  }
  if (const uint16_t refused = refuse(r.path, info, access != 0)) {
    ::close(fd);
    return DosResult::failure(refused);
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return DosResult::success(take_handle(fd));
}

DosResult HostFiles::create(const char* name, uint16_t attribute) {
  const hostpath::Resolved r = hostpath::resolve_file(name, &kept_);
  if (r.error != 0) return DosResult::failure(r.error);
  struct stat info {};
  if (r.exists && stat(r.path.c_str(), &info) == 0) {
    if (const uint16_t refused = refuse(r.path, info, true)) return DosResult::failure(refused);
  }
  if (!handle_free()) return DosResult::failure(kDosTooManyOpenFiles);
  const mode_t mode = (attribute & kAttrReadOnly) != 0 ? 0444 : 0666;
  const int fd = ::open(r.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY | O_CLOEXEC, mode);
  if (fd < 0) return host_failure(errno);
  return DosResult::success(take_handle(fd));
}

DosResult HostFiles::read(uint16_t h, uint8_t* data, uint32_t count) {
  Open* o = handle(h);
  if (o == nullptr) return DosResult::failure(kDosInvalidHandle);
  if (!o->temp.empty()) return DosResult::failure(kDosAccessDenied);  // made for writing
  uint32_t done = 0;
  while (done < count) {
    const ssize_t n = ::read(o->fd, data + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return host_failure(errno);
    if (n == 0) break;
    done += static_cast<uint32_t>(n);
  }
  return DosResult::success(done);
}

DosResult HostFiles::write(uint16_t h, const uint8_t* data, uint32_t count) {
  Open* o = handle(h);
  if (o == nullptr) return DosResult::failure(kDosInvalidHandle);
  o->written = true;
  if (!o->temp.empty()) {
    const auto temp = temps_.find(o->temp);
    if (temp == temps_.end()) return DosResult::failure(kDosInvalidHandle);  // renamed away
    std::vector<uint8_t>& held = temp->second.data;
    const uint32_t taken =
        static_cast<uint32_t>(std::min<std::size_t>(count, kLargestTemp - held.size()));
    if (taken == 0 && count > 0) return DosResult::failure(kDosDiskFull);
    held.insert(held.end(), data, data + taken);
    return DosResult::success(taken);
  }
  uint32_t done = 0;
  while (done < count) {
    const ssize_t n = ::write(o->fd, data + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // Part of it on the disk: DOS gives the short count, as for a full disk.
      if (done > 0) break;
      return n < 0 ? host_failure(errno) : DosResult::failure(kDosDiskFull);
    }
    done += static_cast<uint32_t>(n);
  }
  return DosResult::success(done);
}

DosResult HostFiles::close(uint16_t h) {
  Open* o = handle(h);
  if (o == nullptr) return DosResult::failure(kDosInvalidHandle);
  const Open closing = *o;
  *o = Open{};
  if (!closing.temp.empty()) return DosResult::success();  // the data waits for the rename
  // The data of a written file must be on the disk before the program counts on it.
  int error = 0;
  if (closing.written && fsync(closing.fd) != 0 && errno != EINVAL) error = errno;
  if (::close(closing.fd) != 0 && error == 0 && errno != EINTR) error = errno;
  if (error != 0) return host_failure(error);
  return DosResult::success();
}

std::map<std::string, HostFiles::Temp>::iterator HostFiles::find_temp(const char* name) {
  if (temps_.empty()) return temps_.end();
  const std::string path = hostpath::written_path(name, &kept_);
  return path.empty() ? temps_.end() : temps_.find(path);
}

DosResult HostFiles::get_attributes(const char* name) {
  if (find_temp(name) != temps_.end()) return DosResult::success(kAttrArchive | kAttrHidden);
  const hostpath::Resolved r = hostpath::resolve_file(name, &kept_);
  if (r.error != 0) return DosResult::failure(r.error);
  if (!r.exists) return DosResult::failure(kDosFileNotFound);
  struct stat info {};
  if (stat(r.path.c_str(), &info) != 0) return host_failure(errno);
  uint16_t attribute = kAttrSystem;  // a device, a pipe: nothing a file could replace
  if (S_ISDIR(info.st_mode)) attribute = kAttrDirectory;
  if (S_ISREG(info.st_mode)) {
    attribute = kAttrArchive;
    if (hostpath::read_only(r.path, info)) attribute |= kAttrReadOnly;
  }
  const std::size_t slash = r.path.rfind('/');
  if (r.path[slash == std::string::npos ? 0 : slash + 1] == '.') attribute |= kAttrHidden;
  return DosResult::success(attribute);
}

DosResult HostFiles::create_temp(char* path, uint16_t attribute) {
  const hostpath::Resolved dir = hostpath::resolve_directory(path, &kept_);
  if (dir.error != 0) return DosResult::failure(dir.error);
  if (!handle_free()) return DosResult::failure(kDosTooManyOpenFiles);
  const std::size_t length = std::strlen(path);
  const bool needs_separator =
      length > 0 && !is_separator(path[length - 1]) && !(length == 2 && path[1] == ':');
  for (int attempt = 0; attempt < 100; ++attempt) {
    // ".epr" and seven hex digits: with a separator and the zero, kTempNameRoom bytes.
    char name[16];
    std::snprintf(name, sizeof name, ".epr%07x", static_cast<unsigned>(temp_names_() & 0xFFFFFFF));
    std::string dos_name(path, length);
    if (needs_separator) dos_name += '\\';
    dos_name += name;
    // A name that no file and no other temporary name has, as O_EXCL would give: asked of the
    // name as written, which the random digits make as good as free of names alike but for
    // case, and which the binding looks up before any file (find_temp).
    const std::string host_path = hostpath::join(dir.path, name);
    struct stat info {};
    if (lstat(host_path.c_str(), &info) == 0 || temps_.count(host_path) != 0) continue;
    if (errno != ENOENT) return host_failure(errno);
    temps_[host_path].mode = (attribute & kAttrReadOnly) != 0 ? 0444 : 0666;
    std::memcpy(path, dos_name.c_str(), dos_name.size() + 1);
    return DosResult::success(take_handle(-1, host_path));
  }
  return DosResult::failure(kDosFileExists);
}

DosResult HostFiles::rename(const char* old_name, const char* new_name) {
  const auto temp = find_temp(old_name);
  hostpath::Resolved from;
  if (temp == temps_.end()) {
    from = hostpath::resolve_file(old_name, &kept_);
    if (from.error != 0) return DosResult::failure(from.error);
    if (!from.exists) return DosResult::failure(kDosFileNotFound);
  }
  const hostpath::Resolved to = hostpath::resolve_file(new_name, &kept_);
  if (to.error != 0) return DosResult::failure(to.error);
  struct stat info {};
  const bool target_there = to.exists && stat(to.path.c_str(), &info) == 0;
  if (target_there) {
    if (const uint16_t refused = refuse(to.path, info, true)) return DosResult::failure(refused);
  }
  if (temp != temps_.end()) {
    ReplaceOptions options;
    options.new_mode = temp->second.mode;
    const ReplaceResult put = replace_file(to.path, temp->second.data, options);
    if (put.status == ReplaceStatus::kDamaged) {
      host_error_ = put.error;
      return DosResult::failure(kDosWriteFault);
    }
    if (!put.ok()) return host_failure(put.error);
    temps_.erase(temp);
    return DosResult::success();
  }
  // The file keeps the permissions it had, as it would through a create over it.
  if (target_there) chmod(from.path.c_str(), info.st_mode & 0777);
  if (::rename(from.path.c_str(), to.path.c_str()) != 0) return host_failure(errno);
  return DosResult::success();
}

DosResult HostFiles::delete_file(const char* name) {
  if (const auto temp = find_temp(name); temp != temps_.end()) {
    temps_.erase(temp);
    return DosResult::success();
  }
  const hostpath::Resolved r = hostpath::resolve_file(name, &kept_);
  if (r.error != 0) return DosResult::failure(r.error);
  if (!r.exists) return DosResult::failure(kDosFileNotFound);
  struct stat info {};
  if (stat(r.path.c_str(), &info) != 0) return host_failure(errno);
  if (const uint16_t refused = refuse(r.path, info, true)) return DosResult::failure(refused);
  if (unlink(r.path.c_str()) != 0) return host_failure(errno);
  return DosResult::success();
}

}  // namespace eprom
