#pragma once
// What a command's job record says of its image file: the name as given, the format, and the
// CRC-32 of the bytes from the lowest address the file gives to the highest.

#include <cstdint>
#include <string>
#include <vector>

#include "images/image.h"
#include "record/job_record.h"

namespace eprom {

// The image a program, verify or checksum read from `file`.
ImageNote read_image_note(const Image& image, const std::string& file);

// The part's bytes a read wrote to `file` in `format`, from the part's address `first` on;
// `error`: why the file could not be written, empty when it was.
ImageNote written_image_note(const std::vector<uint8_t>& bytes, ImageFormat format,
                             const std::string& file, uint32_t first, const std::string& error);

}  // namespace eprom
