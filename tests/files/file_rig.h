#pragma once
// The whole program on real files: a Rig whose DOS file services are the host binding, in a
// scratch directory that is the current directory for the test.

#include <string>

#include "files/scratch.h"
#include "harness.h"
#include "host/files/host_files.h"

namespace eprom::testing {

struct FileRig {
  FileRig() { rig.files = &host; }
  WorkingScratchDir scratch;
  HostFiles host;
  Rig rig;
};

// A binding that passes everything on to another but fails what a test asks it to.
class FaultyFiles final : public DosFiles {
 public:
  explicit FaultyFiles(DosFiles& inner) : inner_(inner) {}

  uint32_t write_limit = UINT32_MAX;  // bytes a write takes before it comes back short
  uint16_t write_error = 0;           // the write fails with this code
  uint16_t close_error = 0;           // a close after a write fails with this code
  uint16_t read_error = 0;            // the read fails with this code
  uint16_t rename_error = 0;
  int writes = 0;

  DosResult open(const char* n, uint8_t a) override { return inner_.open(n, a); }
  DosResult create(const char* n, uint16_t a) override { return inner_.create(n, a); }
  DosResult read(uint16_t h, uint8_t* d, uint32_t c) override {
    if (read_error != 0) {
      inner_.read(h, d, c / 2);  // some bytes arrive before the fault
      return DosResult::failure(read_error);
    }
    return inner_.read(h, d, c);
  }
  DosResult write(uint16_t h, const uint8_t* d, uint32_t c) override {
    ++writes;
    written_to_ = true;
    if (write_error != 0) {
      inner_.write(h, d, c / 2);
      return DosResult::failure(write_error);
    }
    return inner_.write(h, d, c < write_limit ? c : write_limit);
  }
  DosResult close(uint16_t h) override {
    const DosResult r = inner_.close(h);
    if (close_error != 0 && written_to_) return DosResult::failure(close_error);
    return r;
  }
  void set_dta(uint8_t* dta) override { inner_.set_dta(dta); }
  DosResult find_first(const char* p, uint16_t a) override { return inner_.find_first(p, a); }
  DosResult find_next() override { return inner_.find_next(); }
  DosResult delete_fcb(const uint8_t* fcb) override { return inner_.delete_fcb(fcb); }
  DosResult get_attributes(const char* n) override { return inner_.get_attributes(n); }
  DosResult create_temp(char* p, uint16_t a) override { return inner_.create_temp(p, a); }
  DosResult rename(const char* o, const char* n) override {
    if (rename_error != 0) return DosResult::failure(rename_error);
    return inner_.rename(o, n);
  }
  DosResult delete_file(const char* n) override { return inner_.delete_file(n); }

 private:
  DosFiles& inner_;
  bool written_to_ = false;
};

}  // namespace eprom::testing
