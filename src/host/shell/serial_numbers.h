#pragma once
// The serial numbers of a run: the next one to give, and, with --serial-file, the file that
// keeps it from run to run (one decimal number on one line). The file is made when it is
// missing, with the field's first number, and locked for the run, so that two runs never
// draw from it at once.
//
// A serial is spent once a pulse may have carried it: before the first programming pass of a
// part that carries it, the file is replaced whole (replace_file) with the number after it,
// so that a run killed at any moment leaves a file that never gives out a spent number
// again; a part refused before that leaves its number to the next part.

#include <optional>
#include <string>

#include "host/files/unique_fd.h"
#include "host/options/serial_option.h"
#include "images/image.h"

namespace eprom {

class SerialNumbers {
 public:
  // Gives a one-line reason, naming the file, when the file cannot serve.
  std::string open(const SerialField& field, const std::optional<std::string>& file);

  const SerialField& field() const { return field_; }
  uint64_t next() const { return next_; }
  // The image with next() in its field; the field's cells are the image's from then on,
  // whether the image had data there or not. None, with the reason, when the number does not
  // fit the field.
  std::optional<Image> stamped(const Image& image, std::string& why) const;
  // next() is given out: the file holds the number after it before this returns. Gives the
  // reason when that could not be written; next() is then still the one to give.
  std::string spend();

 private:
  SerialField field_;
  std::optional<std::string> path_;
  UniqueFd held_;  // the file under the name, locked
  uint64_t next_ = 0;
};

}  // namespace eprom
