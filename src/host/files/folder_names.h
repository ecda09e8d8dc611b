#pragma once
// The names of the folders a run looks names up in, kept while the kernel reports every change
// to them (inotify), so that a name missing from a folder of thousands (a save under a new
// name, which must still find a file of that name but for case) costs no listing of the folder
// each time. A folder is kept only on a local file system, where inotify hears every change
// however it is made; elsewhere, and where the kernel gives no watch, the caller lists it.

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace eprom::hostpath {

class FolderNames {
 public:
  FolderNames();
  ~FolderNames();
  FolderNames(const FolderNames&) = delete;
  FolderNames& operator=(const FolderNames&) = delete;

  // The names in `dir` (empty: the current directory) that equal `name` but for case, the
  // name itself among them. False when the folder is not kept and cannot be: then nothing is
  // known, and the caller lists the folder. Leaves errno as it was.
  bool alike(const std::string& dir, std::string_view name, std::vector<std::string>& found);

  // The most folders kept at once; the one kept longest gives way to a new one.
  static constexpr std::size_t kMostFolders = 8;

 private:
  struct Folder {
    dev_t device = 0;
    ino_t inode = 0;
    int watch = -1;
    std::unordered_multimap<std::string, std::string> by_upper;  // upper case -> name
  };

  bool find_alike(const std::string& dir, std::string_view name, std::vector<std::string>& found);
  Folder* keep(const std::string& dir, dev_t device, ino_t inode);
  void drop(std::size_t index, bool remove_watch);
  // Applies the changes the kernel has reported since the last call.
  void catch_up();

  int inotify_ = -1;
  std::vector<Folder> folders_;
};

}  // namespace eprom::hostpath
