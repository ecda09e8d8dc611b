#pragma once
// Puts the data of HEX and S-record lines into the image, refusing data past the last address
// a file can name, data outside the part, and a second, different value for one cell.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "images/image_formats.h"

namespace eprom {

class Placer {
 public:
  Placer(Image& image, const std::string& name, const ImageReadRules& rules);

  // The `n` bytes of the record on `line`, at the file's addresses `address` on.
  void put(std::size_t line, uint64_t address, const uint8_t* data, std::size_t n);

 private:
  Image& image_;
  const std::string& name_;
  const ImageReadRules& rules_;
  // The records placed, in order, so that a second value can name the line that gave the
  // first; kept per record rather than per cell, so that reading grows with the file, not the
  // part.
  struct Placed {
    uint32_t at;
    uint32_t n;
    std::size_t line;
  };
  std::vector<Placed> placed_;
  std::size_t line_of(uint32_t a) const;
};

}  // namespace eprom
