#pragma once
// A file's bytes through a buffer of fixed size: as they are (raw images, and the look at the
// start that tells the format), or a line at a time with the line's number (HEX and
// S-records). However long the file or its lines, the reader holds no more than its buffer.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "images/image_formats.h"

namespace eprom {

// Stops the read with "NAME:LINE: WHAT".
[[noreturn]] void refuse_line(const std::string& name, std::size_t line, const std::string& what);

class TextReader {
 public:
  // No record is longer than this, with generous room for blanks at its end.
  static constexpr std::size_t kLongestLine = 4096;

  TextReader(ImageSource& source, const std::string& name);

  const std::string& name() const { return name_; }

  // Up to `n` of the next bytes (fewer only at the end of the file), left to be read.
  std::string_view look(std::size_t n);
  // Passes over `n` bytes that look() gave, counting the lines they end.
  void take(std::size_t n);
  // The next bytes as they are, as many as the buffer holds; empty at the end.
  std::string_view next_run();

  // The next line without its end and the white space around it; false at the end of the
  // file. The view lasts until the next call. A line longer than kLongestLine gives its start
  // and cut() says so.
  bool next_line(std::string_view& line);
  bool cut() const { return cut_; }
  // The number of the line next_line() gave last; before the first, the line look() is on.
  std::size_t number() const { return number_; }
  // The number of the line the next byte is on.
  std::size_t position_line() const { return line_; }

 private:
  // Moves what is left to the buffer's front and reads more; false when nothing more came.
  bool fill();

  ImageSource& source_;
  const std::string& name_;
  std::vector<char> buffer_;
  std::size_t from_ = 0;  // the next byte
  std::size_t to_ = 0;    // one past the last byte read
  uint64_t total_ = 0;
  bool at_end_ = false;
  std::size_t line_ = 1;
  std::size_t number_ = 1;
  bool cut_ = false;
  std::string cut_line_;
};

}  // namespace eprom
