/*
 * Wraps the file and printer bindings: a call goes to the inner binding first in most methods, its
 * result returns unchanged, and failures are noted on the way. A file failure waits in behind_
 * until the program shows a message, which takes it into the record; a printer refusal is recorded
 * at once. Successful opens, creates, reads and writes feed the image notes, which reach the
 * recorder on close or rename.
 */
#include "host/record/recording_bindings.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "host/files/dos_errors.h"
#include "platform/dos_console.h"

namespace eprom {

namespace {

constexpr uint16_t kNotReplaceable =
    kAttrReadOnly | kAttrSystem | kAttrVolumeLabel | kAttrDirectory;

}  // namespace

// The first failure stays: calls that fail later, such as a close while cleaning up, do not hide
// the cause.
void RecordingFiles::note(uint16_t dos_code, std::string host_reason) {
  if (!behind_) behind_ = FileFault{dos_code, {}, std::move(host_reason)};
}

DosResult RecordingFiles::noted(DosResult result) {
  if (!result.ok()) {
    // Callers clear the host error before the inner call, so a nonzero value here belongs to that
    // call. With none, the DOS code is translated to an errno for its wording.
    const int host_error = inner_.last_host_error();
    note(result.error, std::strerror(host_error != 0 ? host_error : host_error_for(result.error)));
  }
  return result;
}

void RecordingFiles::fault_shown(std::string_view message) {
  // A message with no failed call behind it still makes a fault, with only its text set. The reset
  // keeps one failure from being told under two messages.
  FileFault fault = behind_.value_or(FileFault{});
  behind_.reset();
  fault.message = std::string(written_text(message));
  if (recorder_ != nullptr) recorder_->file_fault(std::move(fault));
}

DosResult RecordingFiles::imaged(DosResult result, uint16_t handle) {
  if (!result.ok()) images_.failed(handle);
  return noted(result);
}

void RecordingFiles::tell_image(std::optional<ImageNote> image) {
  if (image && recorder_ != nullptr) recorder_->operation_image(std::move(*image));
}

DosResult RecordingFiles::open(const char* name, uint8_t access) {
  inner_.forget_host_error();
  const DosResult r = inner_.open(name, access);
  if (r.ok()) images_.opened(static_cast<uint16_t>(r.value), name);
  return noted(r);
}

DosResult RecordingFiles::create(const char* name, uint16_t attribute) {
  inner_.forget_host_error();
  const DosResult r = inner_.create(name, attribute);
  if (r.ok()) images_.created(static_cast<uint16_t>(r.value), name, false);
  return noted(r);
}

DosResult RecordingFiles::read(uint16_t handle, uint8_t* data, uint32_t count) {
  inner_.forget_host_error();
  const DosResult r = inner_.read(handle, data, count);
  // Only the bytes actually moved count: 100 read of 512 asked notes 100.
  if (r.ok()) images_.moved(handle, data, std::min(r.value, count));
  return imaged(r, handle);
}

DosResult RecordingFiles::write(uint16_t handle, const uint8_t* data, uint32_t count) {
  inner_.forget_host_error();
  const DosResult r = inner_.write(handle, data, count);
  // A short write is DOS's way of saying the disk is full.
  if (r.ok() && r.value < count) {
    // The result still counts as ok, so imaged() below would mark nothing: both the fault and the
    // failed image are noted here.
    const int host_error = inner_.last_host_error();
    note(kDosDiskFull, std::strerror(host_error != 0 ? host_error : ENOSPC));
    images_.failed(handle);
  }
  if (r.ok()) images_.moved(handle, data, std::min(r.value, count));
  return imaged(r, handle);
}

DosResult RecordingFiles::close(uint16_t handle) {
  inner_.forget_host_error();
  // A failed close must mark the image before closed() gives up its note.
  const DosResult r = imaged(inner_.close(handle), handle);
  tell_image(images_.closed(handle));
  return r;
}

DosResult RecordingFiles::delete_file(const char* name) {
  images_.deleted(name);
  return inner_.delete_file(name);
}

DosResult RecordingFiles::get_attributes(const char* name) {
  inner_.forget_host_error();
  const DosResult r = inner_.get_attributes(name);
  // Not there is what a save expects of a new name.
  if (!r.ok() && r.error == kDosFileNotFound) return r;
  // A file the save refuses to replace, as DOS would.
  if (r.ok() && (r.value & kNotReplaceable) != 0)
    note(kDosAccessDenied, (r.value & kAttrDirectory) != 0 ? "Is a directory" : "Read-only file");
  return noted(r);
}

DosResult RecordingFiles::create_temp(char* path, uint16_t attribute) {
  inner_.forget_host_error();
  const DosResult r = inner_.create_temp(path, attribute);
  if (r.ok()) images_.created(static_cast<uint16_t>(r.value), path, true);
  return noted(r);
}

DosResult RecordingFiles::rename(const char* old_name, const char* new_name) {
  inner_.forget_host_error();
  const DosResult r = noted(inner_.rename(old_name, new_name));
  if (r.ok()) tell_image(images_.renamed(old_name, new_name));
  return r;
}

uint8_t RecordingPrinter::print_char(uint8_t ch) {
  const uint8_t status = inner_.print_char(ch);
  if (status != kPrinterSelected && recorder_ != nullptr) {
    PrinterFault fault;
    std::string why = inner_.refusal_reason();
    // With no reason given, status 8 on target "lp" reads "lp: status 8".
    if (why.empty()) why = "status " + std::to_string(status);
    fault.reason = target_.empty() ? why : target_ + ": " + why;
    recorder_->printer_fault(std::move(fault));
  }
  return status;
}

}  // namespace eprom
