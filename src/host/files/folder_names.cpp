#include "host/files/folder_names.h"

#include <dirent.h>
#include <linux/magic.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace eprom::hostpath {

namespace {

// Every change of a folder's names; the kernel adds IN_IGNORED when the watch ends (the folder
// removed, its file system unmounted).
constexpr uint32_t kNameChanges = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ONLYDIR;

struct DirCloser {
  void operator()(DIR* d) const { closedir(d); }
};

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return out;
}

// File systems whose every change goes through this kernel, so that a watch hears it. On a
// network file system or through FUSE another machine or process changes names unheard.
bool changes_are_heard(const char* path) {
  struct statfs fs {};
  if (statfs(path, &fs) != 0) return false;
  switch (static_cast<unsigned long>(fs.f_type)) {
    case EXT4_SUPER_MAGIC:  // ext2 and ext3 too
    case TMPFS_MAGIC:
    case RAMFS_MAGIC:
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case F2FS_SUPER_MAGIC:
    case OVERLAYFS_SUPER_MAGIC:
    case MSDOS_SUPER_MAGIC:
    case EXFAT_SUPER_MAGIC: return true;
    default: return false;
  }
}

void add_name(std::unordered_multimap<std::string, std::string>& names, const std::string& name) {
  const std::string key = upper(name);
  const auto [first, last] = names.equal_range(key);
  for (auto it = first; it != last; ++it) {
    if (it->second == name) return;  // listed, and heard made while the listing ran
  }
  names.emplace(key, name);
}

void remove_name(std::unordered_multimap<std::string, std::string>& names,
                 const std::string& name) {
  const auto [first, last] = names.equal_range(upper(name));
  for (auto it = first; it != last; ++it) {
    if (it->second == name) {
      names.erase(it);
      return;
    }
  }
}

}  // namespace

FolderNames::FolderNames() : inotify_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}

FolderNames::~FolderNames() {
  if (inotify_ >= 0) close(inotify_);
}

bool FolderNames::alike(const std::string& dir, std::string_view name,
                        std::vector<std::string>& found) {
  // The errno of the lookup that failed stays for whoever reports it.
  const int error = errno;
  const bool known = find_alike(dir, name, found);
  errno = error;
  return known;
}

bool FolderNames::find_alike(const std::string& dir, std::string_view name,
                             std::vector<std::string>& found) {
  found.clear();
  if (inotify_ < 0) return false;
  struct stat info {};
  if (stat(dir.empty() ? "." : dir.c_str(), &info) != 0) return false;
  catch_up();
  Folder* folder = nullptr;
  for (Folder& f : folders_) {
    if (f.device == info.st_dev && f.inode == info.st_ino) folder = &f;
  }
  if (folder == nullptr) folder = keep(dir, info.st_dev, info.st_ino);
  if (folder == nullptr) return false;
  const auto [first, last] = folder->by_upper.equal_range(upper(name));
  for (auto it = first; it != last; ++it) found.push_back(it->second);
  return true;
}

FolderNames::Folder* FolderNames::keep(const std::string& dir, dev_t device, ino_t inode) {
  const char* path = dir.empty() ? "." : dir.c_str();
  if (!changes_are_heard(path)) return nullptr;
  // The watch before the listing: a name made or removed while the folder is read is heard.
  const int watch = inotify_add_watch(inotify_, path, kNameChanges);
  if (watch < 0) return nullptr;
  struct stat info {};
  const std::unique_ptr<DIR, DirCloser> d(opendir(path));
  // The path may lead to another folder by now.
  if (!d || fstat(dirfd(d.get()), &info) != 0 || info.st_dev != device || info.st_ino != inode) {
    inotify_rm_watch(inotify_, watch);
    return nullptr;
  }
  Folder folder;
  folder.device = device;
  folder.inode = inode;
  folder.watch = watch;
  while (const dirent* e = readdir(d.get())) {
    const std::string_view name = e->d_name;
    if (name != "." && name != "..") add_name(folder.by_upper, std::string(name));
  }
  if (folders_.size() == kMostFolders) drop(0, true);
  folders_.push_back(std::move(folder));
  catch_up();  // what changed while the folder was read, or a queue that overflowed
  for (Folder& f : folders_) {
    if (f.watch == watch) return &f;
  }
  return nullptr;
}

void FolderNames::drop(std::size_t index, bool remove_watch) {
  if (remove_watch) inotify_rm_watch(inotify_, folders_[index].watch);
  folders_.erase(folders_.begin() + static_cast<std::ptrdiff_t>(index));
}

void FolderNames::catch_up() {
  alignas(inotify_event) char buffer[16384];
  for (;;) {
    const ssize_t n = read(inotify_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) return;  // all heard
    if (n <= 0) {                          // what is kept is in doubt
      while (!folders_.empty()) drop(folders_.size() - 1, true);
      return;
    }
    for (ssize_t at = 0; at < n;) {
      inotify_event event{};
      std::memcpy(&event, buffer + at, sizeof event);
      const char* name = buffer + at + sizeof event;
      at += static_cast<ssize_t>(sizeof event + event.len);
      if ((event.mask & IN_Q_OVERFLOW) != 0) {  // changes were lost
        while (!folders_.empty()) drop(folders_.size() - 1, true);
        continue;
      }
      std::size_t i = 0;
      while (i < folders_.size() && folders_[i].watch != event.wd) ++i;
      if (i == folders_.size()) continue;
      if ((event.mask & IN_IGNORED) != 0) {
        drop(i, false);
      } else if (event.len > 0 && (event.mask & (IN_CREATE | IN_MOVED_TO)) != 0) {
        add_name(folders_[i].by_upper, name);
      } else if (event.len > 0 && (event.mask & (IN_DELETE | IN_MOVED_FROM)) != 0) {
        remove_name(folders_[i].by_upper, name);
      }
    }
  }
}

}  // namespace eprom::hostpath
