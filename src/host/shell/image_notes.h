#pragma once
// What a command's job record says of its image file: the name as given, the format, and the
// CRC-32 of the bytes from the lowest address the file gives to the highest.

#include <cstdint>
#include <string>
#include <vector>

#include "images/image.h"
#include "platform/result.h"
#include "record/job_record.h"

namespace eprom {

// The image a program, verify or checksum read from `file`.
ImageNote read_image_note(const Image& image, const std::string& file);

// The part's bytes a read wrote to `file` in `format`, from the part's address `first` on;
// `written`: whether it was, or why it could not be.
ImageNote written_image_note(const std::vector<uint8_t>& bytes, ImageFormat format,
                             const std::string& file, uint32_t first, const Result<void>& written);

}  // namespace eprom
