#pragma once
// The image a command reads from a descriptor ("-" for standard input), and where a read
// writes what the part holds: a regular file is replaced whole, as a new file renamed over the
// old, while a named descriptor ("-", /dev/stdout, /dev/fd/N), a pipe, a FIFO or a character
// device is written straight, as there is no file to rename over.

#include <cstdint>
#include <span>
#include <string>

#include "host/files/unique_fd.h"
#include "images/image_formats.h"
#include "platform/result.h"

namespace eprom {

// Reads the image from descriptor `fd` to its end; `name` is what the messages call it.
Image read_image_from_descriptor(int fd, const std::string& name, const ImageReadRules& rules);

class ReadOutput {
 public:
  // Checks that `name` can take the image, and opens it when it is a FIFO or a device, so that
  // what cannot be written is refused before the card is touched. Fails with a one-line
  // reason that names the output.
  Result<void> open(const std::string& name);
  // Writes the whole image; fails with the reason.
  Result<void> write(std::span<const uint8_t> data);

  // "standard output" or the name in quotes.
  std::string shown() const { return shown_; }
  // Whether the image goes to the program's standard output, where the verdicts would mix
  // into it.
  bool to_standard_output() const { return fd_ == STDOUT_FILENO; }
  // Whether it goes to a terminal, which raw bytes would upset.
  bool to_terminal() const;

 private:
  std::string name_;
  std::string shown_;
  int fd_ = -1;      // the descriptor written straight; -1 for a file replaced whole
  UniqueFd opened_;  // a FIFO or device that open() opened
};

}  // namespace eprom
