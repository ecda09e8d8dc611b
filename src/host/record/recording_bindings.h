#pragma once
// The file and printer bindings as the job record sees them: each passes every call on and
// tells the recorder what failed, in the host's own words.

#include <optional>
#include <string>
#include <string_view>

#include "host/files/host_files.h"
#include "host/record/image_file_notes.h"
#include "platform/dos_files.h"
#include "platform/printer.h"
#include "record/job_record.h"

namespace eprom {

// The record's file fault is what the program showed the operator (as the program tells its
// observer: fault_shown), with the DOS code and the host's reason of the failure behind it:
// the first call that failed since the last message shown. The image files an operation reads
// and writes are named in its record too.
class RecordingFiles final : public DosFiles {
 public:
  explicit RecordingFiles(HostFiles& inner) : inner_(inner) {}
  // The recorder comes later than the binding: it needs the program, which needs the PC.
  void tell(JobRecorder& recorder) { recorder_ = &recorder; }
  // The program has shown this fault message (with DOS's "$" at its end or not).
  void fault_shown(std::string_view message);
  // An operation begins: a failure no message followed belongs to none.
  void forget_failure() { behind_.reset(); }

  DosResult open(const char* name, uint8_t access) override;
  DosResult create(const char* name, uint16_t attribute) override;
  DosResult read(uint16_t handle, uint8_t* data, uint32_t count) override;
  DosResult write(uint16_t handle, const uint8_t* data, uint32_t count) override;
  DosResult close(uint16_t handle) override;
  void set_dta(uint8_t* dta) override { inner_.set_dta(dta); }
  DosResult find_first(const char* pattern, uint16_t attribute) override {
    return inner_.find_first(pattern, attribute);
  }
  DosResult find_next() override { return inner_.find_next(); }
  DosResult delete_fcb(const uint8_t* fcb) override { return inner_.delete_fcb(fcb); }
  DosResult get_attributes(const char* name) override;
  DosResult create_temp(char* path, uint16_t attribute) override;
  DosResult rename(const char* old_name, const char* new_name) override;
  DosResult delete_file(const char* name) override;

 private:
  // Keeps the first failure since the last message shown.
  DosResult noted(DosResult result);
  void note(uint16_t dos_code, std::string host_reason);
  // The image of a call on `handle` that went well, told to the recorder when there is one.
  DosResult imaged(DosResult result, uint16_t handle);
  void tell_image(std::optional<ImageNote> image);

  HostFiles& inner_;
  JobRecorder* recorder_ = nullptr;
  std::optional<FileFault> behind_;  // the failure the next message shown is about
  ImageFileNotes images_;
};

// Tells the recorder of every character the printer refuses (anything but 0x10, as the listing
// takes it), with the reason the printer gives.
class RecordingPrinter final : public Printer {
 public:
  // `target`: the printer as the operator named it, for the reason given.
  RecordingPrinter(Printer& inner, std::string target)
      : inner_(inner), target_(std::move(target)) {}
  void tell(JobRecorder& recorder) { recorder_ = &recorder; }
  uint8_t print_char(uint8_t ch) override;
  void key_wait() override { inner_.key_wait(); }

 private:
  Printer& inner_;
  std::string target_;
  JobRecorder* recorder_ = nullptr;
};

}  // namespace eprom
