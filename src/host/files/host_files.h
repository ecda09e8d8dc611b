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
// - 5Ah makes a file whose name begins with "." (so no search of attribute 0 lists it);
//   56h replaces its target in one step (rename(2)), handing it the target's permissions.
// - Close of a handle that was written to flushes the data to the disk before it reports.

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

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

 private:
  struct Open {
    int fd = -1;
    bool written = false;
  };
  struct Found {
    std::string listed_name;
    uint8_t attribute = 0;
    uint32_t size = 0;
    uint16_t time = 0, date = 0;
  };

  bool handle_free() const;
  // The first free handle, now standing for `fd`; call only when handle_free().
  uint16_t take_handle(int fd);
  Open* handle(uint16_t h);
  void fill_dta(const Found& found);

  std::array<Open, kHandles> open_{};
  std::array<uint8_t, 128> own_dta_{};  // until the program sets one
  uint8_t* dta_ = own_dta_.data();
  std::vector<Found> found_;
  std::size_t next_found_ = 0;
  std::array<char, 11> template_{};
  uint8_t drive_ = 3;
  std::minstd_rand temp_names_;
};

}  // namespace eprom
