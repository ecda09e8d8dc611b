#pragma once
// The serial numbers of a run: the next one to give, and, with --serial-file, the file that
// keeps it from run to run and from station to station (one decimal number on one line). The
// file is made when it is missing, with the field's first number. Any number of runs, on one
// machine or on several that share the file over a network file system that honours flock,
// draw from it at once: each draw takes the file's lock for as long as it reads the number and
// puts the one after it there, and no longer.
//
// A serial is spent once a pulse may carry it: before the first programming pass of a part
// that carries it, the number is drawn. Under the lock a line naming the number, the station,
// the run and the part is appended to the file's history (FILE.history, JSON Lines, synced),
// then the file is replaced whole (replace_file) with the number after it and synced, folder
// and all. A station killed at any moment leaves a file that never gives out a spent number
// again, and every number the file has moved past is in the history: a number there that no
// record shows on a part was spent by a run that ended before it was programmed. (A number
// the history holds twice was drawn a second time because the first draw ended before the
// file moved on; the last line is the one whose part may carry it.)
//
// A part refused before its draw leaves its number to the next part, at this station or
// another.

#include <cstdint>
#include <optional>
#include <string>

#include "host/files/unique_fd.h"
#include "host/options/serial_option.h"
#include "images/image.h"

namespace eprom {

// Who draws from the serial file, for its history.
struct SerialDrawer {
  std::string station;
  std::string run;
};

// What a draw did.
struct SerialDraw {
  enum class Outcome {
    kTaken,     // the number is the part's: the file gives the one after it
    kMovedOn,   // another station drew it first: `moved_to` is the file's number now
    kNotTaken,  // the draw failed and nothing is spent (`why`)
    kSpent,     // the draw failed after the file may have moved on: the number is spent (`why`)
  };
  Outcome outcome = Outcome::kNotTaken;
  uint64_t moved_to = 0;
  std::string why;
};

class SerialNumbers {
 public:
  // Gives a one-line reason, naming the file, when the file cannot serve.
  std::string open(const SerialField& field, const std::optional<std::string>& file);
  void set_drawer(SerialDrawer drawer) { drawer_ = std::move(drawer); }

  const SerialField& field() const { return field_; }
  // The number the next part gets as things stand: the file's, read under its lock. None, with
  // the reason, when the file cannot be read or holds no number (stamped() checks the fit).
  std::optional<uint64_t> next(std::string& why);
  // The number after the last one this run drew, or the file's when it had none to draw.
  uint64_t last_known_next() const { return next_; }
  // The image with `number` in its field; the field's cells are the image's from then on,
  // whether the image had data there or not. None, with the reason, when the number does not
  // fit the field.
  std::optional<Image> stamped(const Image& image, uint64_t number, std::string& why) const;
  // Draws `number`, the one next() gave, for part `part`: taken only while the file still
  // gives it.
  SerialDraw draw(uint64_t number, uint32_t part);

  // The history beside a serial file.
  static std::string history_name(const std::string& file) { return file + ".history"; }

 private:
  // The file under the name, locked; waits while another station holds it.
  UniqueFd locked(std::string& why) const;
  std::optional<uint64_t> number_in_file(int fd, std::string& why) const;
  // Why the history cannot take the draws' lines (made empty where it is missing); empty
  // when it can.
  std::string history_problem() const;
  std::string note_draw(uint64_t number, uint32_t part) const;

  SerialField field_;
  std::optional<std::string> path_;
  SerialDrawer drawer_;
  uint64_t next_ = 0;
};

}  // namespace eprom
