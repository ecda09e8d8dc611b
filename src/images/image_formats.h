#pragma once
// Image files as the commands read and write them: raw binary, Intel HEX and Motorola
// S-records. Addresses in a HEX or S-record file are the part's plus `offset` (the address at
// which the part sits in its target's memory). A file is read a piece at a time, in memory
// bounded by the part's size and a constant however long the file is.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "images/image.h"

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
  // raw: an offset is no fault (convert writes the image at the offset), but is not used
  bool raw_takes_offset = false;
};

// Where the reader takes a file's bytes from.
class ImageSource {
 public:
  virtual ~ImageSource() = default;
  // Up to `room` bytes into `to`; 0 at the end. Throws ImageError when the file cannot be read.
  virtual std::size_t read(char* to, std::size_t room) = 0;
};

// No image of a part comes near this, even with long records and comments; a larger file is
// something else, and is read no further.
inline constexpr uint64_t kLargestImageFile = 16u << 20;

// The format a file's content shows, past white space and a UTF-8 byte order mark at its
// start: ":" Intel HEX, "S0"-"S9" Motorola, otherwise raw.
ImageFormat format_by_content(std::string_view text);
// The format a file's name asks for: .hex .ihx .ihex Intel HEX; .s19, .s28 and .s37 S1, S2 and
// S3 records; .srec .mot S-records (kMotorola); any other name raw. A file whose name asks for
// HEX or S-records must hold one of them unless it is read with ImageFormat::kRaw.
ImageFormat format_by_name(const std::string& path);

// The image `source` holds; `name` is the file's name for the messages. Out of memory is an
// ImageError as well.
Image read_image(ImageSource& source, const std::string& name, const ImageReadRules& rules);
Image parse_image(std::string_view text, const std::string& name, const ImageReadRules& rules);
Image read_image_file(const std::string& path, const ImageReadRules& rules);

// The format a file is written in: `asked` (--format) or, for kByContent, what the name asks
// for; kMotorola becomes the narrowest S-records that hold `size` bytes from `offset` on.
ImageFormat format_to_write(ImageFormat asked, const std::string& path, uint32_t offset,
                            std::size_t size);
// Whether `size` bytes from `offset` on stay within the addresses `format` can name (HEX and
// S3 records: 32 bits; S2: 24; S1: 16). Raw files have no addresses and hold any size.
bool fits_addresses(ImageFormat format, uint32_t offset, std::size_t size);
// Why `size` bytes of `what` ("the 27512") cannot be written in `format` from address
// `offset`: an --offset with a raw file, or addresses the format cannot name. Empty when they
// can. `offset_given` is the --offset the user gave, which the message names (0: none given).
std::string writing_problem(ImageFormat format, uint32_t offset, std::size_t size,
                            const std::string& what, uint32_t offset_given = 0);

// The text of `bytes` (addresses 0 on, each plus `offset`) in `format` (raw when kByContent),
// 16 bytes a record. Throws ImageError where writing_problem() names one (rather than wrap
// addresses round to 0), and when memory runs out.
std::string format_image(const std::vector<uint8_t>& bytes, ImageFormat format, uint32_t offset);

}  // namespace eprom
