#pragma once
// The DOS file services on the host's file system (names: host/host_paths.h).
//
// - Handles 5 to 19, as under DOS with FILES=20; a 16th open file is refused with 4.
// - Only regular files are opened: a directory, device, pipe or socket is refused with 5.
//   A file DOS would call read-only (no write permission) is not opened for writing,
//   created over, replaced or deleted (5).
// - A create whose name matches a file but for case empties that file.
// - Find first and next list what matches the pattern on the 8+3 form, without regard to
//   case, sorted by name, each under its listed name (an alias where the host name does not
//   fit 8+3). Attribute 0 gives regular files (read-only ones too) whose name does not begin
//   with "."; bit 0x02 adds those, bit 0x10 directories. Devices and pipes are never listed.
//   The host's one tree is drive C: in the find record.
// - 5Ah gives a name that begins with "." and a handle whose data the binding holds; no file
//   is made. 56h from that name puts the data under the new name with replace_file
//   (host/file_replace.h): the name holds the old contents or the new, its links, owner, group
//   and mode are kept, and a write that fails in place says so (29, write fault, when the old
//   contents could not be put back). A temporary name the program gives up (41h) or a run that
//   ends leaves nothing on the disk.
// - A name with a character DOS never allows in one ("*", "?", "|", "<", a control byte ...)
//   is refused with 3, as DOS refuses it, and reaches no file; a host file of such a name is
//   reached by its alias. A directory on the way that may not be searched gives 5.
// - Close of a handle that was written to flushes the data to the disk before it reports.

#include <sys/types.h>

#include <array>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "host/files/file_replace.h"
#include "host/files/folder_names.h"
#include "platform/dos_files.h"

namespace eprom {

class HostFiles final : public DosFiles {
 public:
  static constexpr uint16_t kFirstHandle = 5;
  static constexpr std::size_t kHandles = 15;

  HostFiles();
  ~HostFiles() override;
  HostFiles(const HostFiles&) = delete;
  HostFiles& operator=(const HostFiles&) = delete;

  DosResult open(const char* name, uint8_t access) override;
  DosResult create(const char* name, uint16_t attribute) override;
  DosResult read(uint16_t handle, uint8_t* data, uint32_t count) override;
  DosResult write(uint16_t handle, const uint8_t* data, uint32_t count) override;
  DosResult close(uint16_t handle) override;
  void set_dta(uint8_t* dta) override;
  DosResult find_first(const char* pattern, uint16_t attribute) override;
  DosResult find_next() override;
  DosResult delete_fcb(const uint8_t* fcb) override;
  DosResult get_attributes(const char* name) override;
  DosResult create_temp(char* path, uint16_t attribute) override;
  DosResult rename(const char* old_name, const char* new_name) override;
  DosResult delete_file(const char* name) override;

  // The host's error (errno) behind the last call that failed on a system call, for whoever
  // tells that failure in the host's words; 0 after forget_host_error() until such a call
  // fails, so a call the binding refused itself (no free handle, a name DOS never allows)
  // leaves it 0.
  int last_host_error() const { return host_error_; }
  void forget_host_error() { host_error_ = 0; }

 private:
  struct Open {
    int fd = -1;
    bool written = false;
    std::string temp;  // a handle of 5Ah: the host path its name stands for
    bool used() const { return fd >= 0 || !temp.empty(); }
  };
  // Data written under a name of 5Ah, waiting for the rename that puts it in place.
  struct Temp {
    std::vector<uint8_t> data;
    mode_t mode = 0666;  // of the file it makes where the new name has none
  };
  // A file a search found, asked for its size, date and mode only when it is handed out.
  struct Found {
    std::string path;
    std::string listed_name;
    bool hidden = false;
  };

  bool handle_free() const;
  // The first free handle, now standing for `fd`; call only when handle_free().
  uint16_t take_handle(int fd, std::string temp = {});
  Open* handle(uint16_t h);
  // False for a file gone since the listing.
  bool fill_dta(const Found& found);
  // The temporary file of 5Ah that a name stands for, looked up before any file: it is made
  // where no file has its name as written, and needs no listing to be found again.
  std::map<std::string, Temp>::iterator find_temp(const char* name);
  DosResult host_failure(int error);

  std::array<Open, kHandles> open_{};
  std::array<uint8_t, 128> own_dta_{};  // until the program sets one
  uint8_t* dta_ = own_dta_.data();
  std::vector<Found> found_;
  std::size_t next_found_ = 0;
  std::array<char, 11> template_{};
  uint8_t drive_ = 3;
  std::minstd_rand temp_names_;
  std::map<std::string, Temp> temps_;  // by host path
  hostpath::FolderNames kept_;         // the names of the folders names were looked up in
  int host_error_ = 0;
};

}  // namespace eprom
