/*
 * Turns an image that was read, or a part's bytes with the outcome of writing them, into the note
 * a job record keeps.
 */
#include "host/shell/image_notes.h"

#include <span>

#include "record/record_decoder.h"

namespace eprom {

ImageNote read_image_note(const Image& image, const std::string& file) {
  ImageNote note;
  note.use = ImageNote::Use::kRead;
  note.file = file;
  note.format = format_name(image.format);
  note.first = image.first();
  // end() is one past the last cell, so an image at 0x0100-0x01FF gives 0x200 - 0x100 = 256 bytes,
  // gaps included.
  note.bytes = image.end() - note.first;
  note.crc32 = crc32_of(std::span(image.bytes).subspan(note.first, note.bytes));
  return note;
}

ImageNote written_image_note(const std::vector<uint8_t>& bytes, ImageFormat format,
                             const std::string& file, uint32_t first, const Result<void>& written) {
  ImageNote note;
  note.use = written ? ImageNote::Use::kWritten : ImageNote::Use::kNotWritten;
  note.file = file;
  note.format = format_name(format);
  note.first = first;
  note.bytes = static_cast<uint32_t>(bytes.size());
  note.crc32 = crc32_of(bytes);
  note.error = written.error();
  return note;
}

}  // namespace eprom
