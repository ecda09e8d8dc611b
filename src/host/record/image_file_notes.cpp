/*
 * Keeps a note for each open handle, adds every moved block to its running checksum and byte
 * count, and hands it out when the file is finished. A plain file's note comes out at close; a
 * temporary file's waits under its name until a rename claims it.
 */
#include "host/record/image_file_notes.h"

#include <zlib.h>

#include <utility>

namespace eprom {

namespace {

ImageNote fresh(ImageNote::Use use, const std::string& name) {
  ImageNote note;
  note.use = use;
  note.file = name;
  note.format = "raw";  // the menu's files are images of the buffer, byte for byte
  note.crc32 = static_cast<uint32_t>(crc32(0L, Z_NULL, 0));
  return note;
}

}  // namespace

void ImageFileNotes::opened(uint16_t handle, const std::string& name) {
  open_[handle] = Open{fresh(ImageNote::Use::kRead, name), false, false};
}

void ImageFileNotes::created(uint16_t handle, const std::string& name, bool temporary) {
  open_[handle] = Open{fresh(ImageNote::Use::kWritten, name), temporary, false};
}

void ImageFileNotes::moved(uint16_t handle, const uint8_t* data, uint32_t count) {
  const auto it = open_.find(handle);
  // A zero count stops here, as crc32 given a null pointer would restart the checksum.
  if (it == open_.end() || count == 0) return;
  ImageNote& note = it->second.note;
  note.crc32 = static_cast<uint32_t>(crc32(note.crc32, data, count));
  note.bytes += count;
}

void ImageFileNotes::failed(uint16_t handle) {
  if (const auto it = open_.find(handle); it != open_.end()) it->second.failed = true;
}

std::optional<ImageNote> ImageFileNotes::closed(uint16_t handle) {
  const auto it = open_.find(handle);
  if (it == open_.end()) return std::nullopt;
  Open done = std::move(it->second);
  open_.erase(it);
  // The handle is already forgotten, so its number can be reused; a failed temporary file adds
  // nothing to written_.
  if (done.failed) return std::nullopt;
  if (!done.temporary) return done.note;
  // The name is looked up as the key before the assignment empties the note.
  written_[done.note.file] = std::move(done.note);
  return std::nullopt;
}

std::optional<ImageNote> ImageFileNotes::renamed(const std::string& from, const std::string& to) {
  const auto it = written_.find(from);
  if (it == written_.end()) return std::nullopt;
  ImageNote note = std::move(it->second);
  written_.erase(it);
  note.file = to;
  return note;
}

}  // namespace eprom
