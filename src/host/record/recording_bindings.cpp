#include "host/record/recording_bindings.h"

#include <cerrno>
#include <cstring>

#include "files/error_report.h"
#include "platform/dos_console.h"

namespace eprom {

namespace {

// A message constant as the screen shows it.
std::string shown(std::string_view text) { return std::string(written_text(text)); }

// Where the binding found the fault without a host call that failed (a name resolved to no
// file, no free handle), the host's words for the same fault.
int errno_for(uint16_t dos_code) {
  switch (dos_code) {
    case kDosFileNotFound:
    case kDosPathNotFound: return ENOENT;
    case kDosTooManyOpenFiles: return EMFILE;
    case kDosAccessDenied: return EACCES;
    case kDosInvalidHandle: return EBADF;
    case kDosDiskFull: return ENOSPC;
    default: return EIO;
  }
}

constexpr uint16_t kNotReplaceable =
    kAttrReadOnly | kAttrSystem | kAttrVolumeLabel | kAttrDirectory;

}  // namespace

DosResult RecordingFiles::told(DosResult result, Shown how, int host_errno) {
  if (result.ok() || recorder_ == nullptr) return result;
  FileFault fault;
  fault.dos_code = result.error;
  fault.message = how == Shown::kReadError    ? shown(ERR8)
                  : how == Shown::kWriteError ? shown(ERR7)
                                              : shown(dos_error_text(result.error));
  fault.host_reason = std::strerror(host_errno != 0 ? host_errno : errno_for(result.error));
  if (recorder_ != nullptr) recorder_->file_fault(std::move(fault));
  return result;
}

DosResult RecordingFiles::open(const char* name, uint8_t access) {
  errno = 0;
  const DosResult r = inner_.open(name, access);
  return told(r, Shown::kByCode, errno);
}

DosResult RecordingFiles::create(const char* name, uint16_t attribute) {
  errno = 0;
  const DosResult r = inner_.create(name, attribute);
  return told(r, Shown::kByCode, errno);
}

DosResult RecordingFiles::read(uint16_t handle, uint8_t* data, uint32_t count) {
  errno = 0;
  const DosResult r = inner_.read(handle, data, count);
  return told(r, Shown::kReadError, errno);
}

DosResult RecordingFiles::write(uint16_t handle, const uint8_t* data, uint32_t count) {
  errno = 0;
  const DosResult r = inner_.write(handle, data, count);
  if (r.ok() && r.value < count) {
    // A short write is DOS's way of saying the disk is full.
    if (recorder_ != nullptr)
      recorder_->file_fault(
          {kDosDiskFull, shown(ERR7), std::strerror(errno != 0 ? errno : ENOSPC)});
    return r;
  }
  return told(r, Shown::kWriteError, errno);
}

DosResult RecordingFiles::close(uint16_t handle) {
  errno = 0;
  const DosResult r = inner_.close(handle);
  return told(r, Shown::kWriteError, errno);
}

DosResult RecordingFiles::get_attributes(const char* name) {
  errno = 0;
  const DosResult r = inner_.get_attributes(name);
  // Not there is what a save expects of a new name.
  if (!r.ok() && r.error == kDosFileNotFound) return r;
  if (r.ok() && (r.value & kNotReplaceable) != 0) {
    // The save refuses to replace this file, as DOS would.
    if (recorder_ != nullptr)
      recorder_->file_fault(
          {kDosAccessDenied, shown(ERR5),
           (r.value & kAttrDirectory) != 0 ? "Is a directory" : "Read-only file"});
    return r;
  }
  return told(r, Shown::kByCode, errno);
}

DosResult RecordingFiles::create_temp(char* path, uint16_t attribute) {
  errno = 0;
  const DosResult r = inner_.create_temp(path, attribute);
  return told(r, Shown::kByCode, errno);
}

DosResult RecordingFiles::rename(const char* old_name, const char* new_name) {
  errno = 0;
  const DosResult r = inner_.rename(old_name, new_name);
  return told(r, Shown::kWriteError, errno);
}

uint8_t RecordingPrinter::print_char(uint8_t ch) {
  const uint8_t status = inner_.print_char(ch);
  if (status != kPrinterSelected && recorder_ != nullptr) {
    PrinterFault fault;
    std::string why = inner_.refusal_reason();
    if (why.empty()) why = "status " + std::to_string(status);
    fault.reason = target_.empty() ? why : target_ + ": " + why;
    recorder_->printer_fault(std::move(fault));
  }
  return status;
}

}  // namespace eprom
