#include "files/load_save.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "files/error_report.h"
#include "files/file_name_entry.h"
#include "files/file_names.h"

namespace eprom {

namespace {

// What a create of DOS would refuse to empty (with 5): the save does not replace these.
constexpr uint16_t kNotReplaceable =
    kAttrReadOnly | kAttrSystem | kAttrVolumeLabel | kAttrDirectory;

// The directory of `name`, with room for the name that 5Ah appends to it.
struct TempName {
  std::array<char, 64> path{};
  explicit TempName(const char* name) {
    const std::size_t length = std::min(directory_length(name), path.size() - kTempNameRoom - 1);
    std::memcpy(path.data(), name, length);
  }
};

}  // namespace

void LOAD(Program& prog) { load_buffer(prog); }

bool load_buffer(Program& prog) {
  prog.P.outcome = {};
  DosFiles& dos = prog.pc.files;
  const DosResult opened = dos.open(record_name(prog.P.FILENM), 0);
  if (!opened.ok()) {
    ERROR(prog, opened.error);
    return false;
  }
  const auto handle = static_cast<uint16_t>(opened.value);
  // Read beside the buffer, so that a failed read leaves BUFFER and BUFSIZE as they were.
  std::vector<uint8_t> scratch(byte_count(prog.P.BUFSIZE));
  const DosResult got = dos.read(handle, scratch.data(), static_cast<uint32_t>(scratch.size()));
  dos.close(handle);
  if (!got.ok() || got.value > scratch.size()) {
    SHOW_FAULT(prog, ERR8, got.ok() ? kDosGeneralFailure : got.error);
    return false;
  }
  // An empty file would set the count to 0, which stands for 65,536: it loads nothing.
  if (got.value == 0) return false;
  std::copy_n(scratch.begin(), got.value, prog.BUFFER.begin());
  prog.P.BUFSIZE = static_cast<uint16_t>(got.value);  // 65,536 is held as 0
  return true;
}

void SAVE(Program& prog) {
  prog.P.outcome = {};
  F_FILE(prog);
  DosFiles& dos = prog.pc.files;
  const char* name = record_name(prog.P.FILENM);

  // Refuse what a create would refuse, before anything is written.
  const DosResult existing = dos.get_attributes(name);
  if (!existing.ok() && existing.error != kDosFileNotFound) {
    ERROR(prog, existing.error);
    return;
  }
  if (existing.ok() && (existing.value & kNotReplaceable) != 0) {
    ERROR(prog, kDosAccessDenied);
    return;
  }

  // The image goes to a new file beside the target, which takes the target's place only once
  // every byte is on the disk: a full disk or an I/O error leaves the old file as it was.
  TempName temp(name);
  const DosResult created = dos.create_temp(temp.path.data(), 0);
  if (!created.ok()) {
    ERROR(prog, created.error);
    return;
  }
  const auto handle = static_cast<uint16_t>(created.value);
  const uint32_t count = byte_count(prog.P.BUFSIZE);
  const DosResult written = dos.write(handle, prog.BUFFER.data(), count);
  const DosResult closed = dos.close(handle);
  if (!written.ok() || written.value != count || !closed.ok()) {
    dos.delete_file(temp.path.data());
    // A short write is DOS's way of saying the disk is full.
    SHOW_FAULT(prog, ERR7,
               !written.ok()  ? written.error
               : !closed.ok() ? closed.error
                              : kDosDiskFull);
    return;
  }
  const DosResult renamed = dos.rename(temp.path.data(), name);
  if (renamed.ok()) return;
  dos.delete_file(temp.path.data());
  // A name that may not be made or changed is refused as a create would refuse it; a write
  // fault means the old file could not be kept either.
  if (renamed.error == kDosAccessDenied) {
    ERROR(prog, kDosAccessDenied);
  } else {
    SHOW_FAULT(prog, renamed.error == kDosWriteFault ? kErrFileDamaged : ERR7, renamed.error);
  }
}

}  // namespace eprom
