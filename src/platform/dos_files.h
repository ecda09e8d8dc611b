#pragma once
// DOS file services (INT 21h) as the program calls them. Each call gives the DOS result: on
// success the value the service returns in AX (a handle, a byte count, an attribute), on
// failure a DOS error code (2 file not found, 3 path not found, 4 too many open files,
// 5 access denied ...).
//
// Names are zero-terminated DOS paths: an optional drive letter and colon, directories
// separated by "\" (or "/"), then the file name.

#include <cstddef>
#include <cstdint>

namespace eprom {

struct DosResult {
  uint16_t error = 0;  // 0: the call succeeded (carry clear)
  uint32_t value = 0;  // handle, byte count or attribute on success
  bool ok() const { return error == 0; }
  static DosResult success(uint32_t v = 0) { return DosResult{0, v}; }
  static DosResult failure(uint16_t code) { return DosResult{code, 0}; }
};

inline constexpr uint16_t kDosInvalidFunction = 1;
inline constexpr uint16_t kDosFileNotFound = 2;
inline constexpr uint16_t kDosPathNotFound = 3;
inline constexpr uint16_t kDosTooManyOpenFiles = 4;
inline constexpr uint16_t kDosAccessDenied = 5;
inline constexpr uint16_t kDosInvalidHandle = 6;
inline constexpr uint16_t kDosInvalidAccessCode = 12;
inline constexpr uint16_t kDosNoMoreFiles = 18;
inline constexpr uint16_t kDosWriteFault = 29;
inline constexpr uint16_t kDosGeneralFailure = 31;
inline constexpr uint16_t kDosDiskFull = 39;
inline constexpr uint16_t kDosFileExists = 80;

// File attribute bits (43h, the search attribute of 4Eh, byte 0x15 of a find result).
inline constexpr uint16_t kAttrReadOnly = 0x01;
inline constexpr uint16_t kAttrHidden = 0x02;
inline constexpr uint16_t kAttrSystem = 0x04;
inline constexpr uint16_t kAttrVolumeLabel = 0x08;
inline constexpr uint16_t kAttrDirectory = 0x10;
inline constexpr uint16_t kAttrArchive = 0x20;

// The find-first record in the transfer area, as DOS 3 and later lay it out (43 bytes).
inline constexpr std::size_t kFindDrive = 0x00;     // drive number, 1 = A:
inline constexpr std::size_t kFindTemplate = 0x01;  // 11 bytes: the name searched for, 8+3
inline constexpr std::size_t kFindAttribute = 0x15;
inline constexpr std::size_t kFindTime = 0x16;  // 2 bytes, DOS packed time
inline constexpr std::size_t kFindDate = 0x18;  // 2 bytes, DOS packed date
inline constexpr std::size_t kFindSize = 0x1A;  // 4 bytes, low byte first
inline constexpr std::size_t kFindName = 0x1E;  // 13 bytes: NAME.EXT and a zero
inline constexpr std::size_t kFindRecordBytes = 0x2B;

// Room that 5Ah needs behind the directory to append the name it makes.
inline constexpr std::size_t kTempNameRoom = 13;

class DosFiles {
 public:
  virtual ~DosFiles() = default;
  // 3Dh: opens an existing file; access 0 read, 1 write, 2 both. Gives the handle.
  virtual DosResult open(const char* name, uint8_t access) = 0;
  // 3Ch: creates the file, or empties an existing one. Gives the handle.
  virtual DosResult create(const char* name, uint16_t attribute) = 0;
  // 3Fh: reads up to `count` bytes; gives the count read, less than asked only at the end.
  virtual DosResult read(uint16_t handle, uint8_t* data, uint32_t count) = 0;
  // 40h: writes `count` bytes; gives the count written, less than asked when the disk is full.
  virtual DosResult write(uint16_t handle, const uint8_t* data, uint32_t count) = 0;
  // 3Eh: closes the handle. A failure here can mean the data never reached the disk.
  virtual DosResult close(uint16_t handle) = 0;
  // 1Ah: where later searches put their results.
  virtual void set_dta(uint8_t* dta) = 0;
  // 4Eh: the first file that matches the pattern ("*" and "?" wildcards in the name) and the
  // attribute (0: ordinary files only); fills the transfer area with the find record.
  virtual DosResult find_first(const char* pattern, uint16_t attribute) = 0;
  // 4Fh: the next match of the last find first.
  virtual DosResult find_next() = 0;
  // 13h: deletes every file of the current directory that the name of the file control block
  // (drive, then 8+3 name blank-padded, "?" a wildcard) matches; fails when none is deleted.
  virtual DosResult delete_fcb(const uint8_t* fcb) = 0;

  // The services below have answers for a DOS without them (error 1, invalid function).

  // 4300h: the attributes of a file or directory (value); 2 or 3 when it is not there.
  virtual DosResult get_attributes(const char* /*name*/) {
    return DosResult::failure(kDosInvalidFunction);
  }
  // 5Ah: creates a new file of a unique name in the directory that `path` names (a path
  // ending in "\" or "/", a drive "C:", or empty for the current directory), and appends that
  // name to `path`, which must have kTempNameRoom bytes of room behind its zero. Gives the
  // handle.
  virtual DosResult create_temp(char* /*path*/, uint16_t /*attribute*/) {
    return DosResult::failure(kDosInvalidFunction);
  }
  // 56h: gives a file a new name, which may be in another directory of the same drive. Where
  // a file of the new name exists it is replaced in the same step (DOS itself refuses with 5),
  // so that the name always stands for either the old file or the new one; a read-only file
  // or a directory of the new name is not replaced (5). Where the replacement could not be
  // made in one step and failed half-way, leaving neither, it fails with 29 (write fault).
  virtual DosResult rename(const char* /*old_name*/, const char* /*new_name*/) {
    return DosResult::failure(kDosInvalidFunction);
  }
  // 41h: deletes the file of that name; 5 for a read-only file or a directory.
  virtual DosResult delete_file(const char* /*name*/) {
    return DosResult::failure(kDosInvalidFunction);
  }
};

// A PC without a disk: every request fails with "path not found".
class NoDisk final : public DosFiles {
 public:
  DosResult open(const char*, uint8_t) override { return DosResult::failure(kDosPathNotFound); }
  DosResult create(const char*, uint16_t) override { return DosResult::failure(kDosPathNotFound); }
  DosResult read(uint16_t, uint8_t*, uint32_t) override {
    return DosResult::failure(kDosInvalidHandle);
  }
  DosResult write(uint16_t, const uint8_t*, uint32_t) override {
    return DosResult::failure(kDosInvalidHandle);
  }
  DosResult close(uint16_t) override { return DosResult::failure(kDosInvalidHandle); }
  void set_dta(uint8_t*) override {}
  DosResult find_first(const char*, uint16_t) override {
    return DosResult::failure(kDosNoMoreFiles);
  }
  DosResult find_next() override { return DosResult::failure(kDosNoMoreFiles); }
  DosResult delete_fcb(const uint8_t*) override { return DosResult::failure(0xFF); }
  DosResult get_attributes(const char*) override { return DosResult::failure(kDosPathNotFound); }
  DosResult create_temp(char*, uint16_t) override { return DosResult::failure(kDosPathNotFound); }
  DosResult rename(const char*, const char*) override {
    return DosResult::failure(kDosPathNotFound);
  }
  DosResult delete_file(const char*) override { return DosResult::failure(kDosPathNotFound); }
};

}  // namespace eprom
