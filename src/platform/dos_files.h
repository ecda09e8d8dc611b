#pragma once
// DOS file services (INT 21h) as the program calls them. Each call gives the DOS result: on
// success the value the service returns in AX (a handle, a byte count), on failure a DOS error
// code (2 file not found, 3 path not found, 4 too many open files, 5 access denied ...).

#include <cstdint>

namespace eprom {

struct DosResult {
  uint16_t error = 0;  // 0: the call succeeded (carry clear)
  uint32_t value = 0;  // handle or byte count on success
  bool ok() const { return error == 0; }
  static DosResult success(uint32_t v = 0) { return DosResult{0, v}; }
  static DosResult failure(uint16_t code) { return DosResult{code, 0}; }
};

inline constexpr uint16_t kDosFileNotFound = 2;
inline constexpr uint16_t kDosPathNotFound = 3;
inline constexpr uint16_t kDosTooManyOpenFiles = 4;
inline constexpr uint16_t kDosAccessDenied = 5;
inline constexpr uint16_t kDosInvalidHandle = 6;
inline constexpr uint16_t kDosNoMoreFiles = 18;

class DosFiles {
 public:
  virtual ~DosFiles() = default;
  virtual DosResult open(const char* name, uint8_t access) = 0;                        // 3Dh
  virtual DosResult create(const char* name, uint16_t attribute) = 0;                  // 3Ch
  virtual DosResult read(uint16_t handle, uint8_t* data, uint32_t count) = 0;          // 3Fh
  virtual DosResult write(uint16_t handle, const uint8_t* data, uint32_t count) = 0;   // 40h
  virtual DosResult close(uint16_t handle) = 0;                                        // 3Eh
  virtual void set_dta(uint8_t* dta) = 0;                                              // 1Ah
  virtual DosResult find_first(const char* pattern, uint16_t attribute) = 0;           // 4Eh
  virtual DosResult find_next() = 0;                                                   // 4Fh
  virtual DosResult delete_fcb(const uint8_t* fcb) = 0;                                // 13h
};

// A PC without a disk: every request fails with "path not found".
class NoDisk final : public DosFiles {
 public:
  DosResult open(const char*, uint8_t) override { return DosResult::failure(kDosPathNotFound); }
  DosResult create(const char*, uint16_t) override {
    return DosResult::failure(kDosPathNotFound);
  }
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
};

}  // namespace eprom
