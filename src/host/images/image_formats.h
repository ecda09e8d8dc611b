#pragma once
// Image files as the commands read and write them: raw binary, Intel HEX and Motorola
// S-records. Addresses in a HEX or S-record file are the part's, less `offset` (the address at
// which the part sits in its target's memory).

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "commands/image.h"
#include "host/options/options.h"

namespace eprom {

// A file that cannot be read or is not a good image: the message names the file, and the line
// where there is one.
struct ImageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct ImageReadRules {
  ImageFormat format = ImageFormat::kByContent;
  uint32_t capacity = 0;  // the part's size: data at or beyond it is refused
  std::string part_name;  // for the messages ("27256")
  uint32_t offset = 0;    // HEX and S-records: subtracted from every address
  uint32_t start = 0;     // raw: the part's address of the file's first byte
  bool truncate = false;  // raw: cut what lies beyond the part instead of refusing it
};

// The format a file's content shows: ":" Intel HEX, "S0"-"S9" Motorola, otherwise raw.
ImageFormat format_by_content(const std::string& text);
// The format a file's name asks for when it is written.
ImageFormat format_by_name(const std::string& path);

Image parse_image(const std::string& text, const std::string& name, const ImageReadRules& rules);
Image read_image_file(const std::string& path, const ImageReadRules& rules);

// Whether `size` bytes from `offset` on stay within the 32-bit addresses that HEX and
// S-records can name.
bool fits_addresses(uint32_t offset, std::size_t size);

// The text of `bytes` (addresses 0 on, each plus `offset`) in `format` (raw when kByContent).
// HEX and S-records throw ImageError when the bytes would reach past 0xFFFFFFFF
// (fits_addresses), rather than wrap round to address 0.
std::string format_image(const std::vector<uint8_t>& bytes, ImageFormat format, uint32_t offset);

}  // namespace eprom
