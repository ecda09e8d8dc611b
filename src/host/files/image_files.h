#pragma once
// The simulated card's files on the host's disk: the part's contents (--socket), which one run
// at a time may hold, and the fixture's memory (--fixture). Both are raw images, written whole
// with replace_file, and checked at start so that a file that cannot take them is refused
// before the screen is touched.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "host/files/unique_fd.h"
#include "platform/result.h"

namespace eprom {

// A longer socket file is read no further than one byte past this.
inline constexpr std::size_t kLongestImage = 0x100000;

// The socket file, locked (flock) for as long as this lives, so that a second run on it is
// refused at its start instead of writing a stale image over what this one programs. Every
// write-back puts a new file under the name already locked, so that the lock stays with
// whatever the name holds.
class SocketFile {
 public:
  // Opens, locks and reads the file; a missing one is made with `size` bytes of 0xFF. Fails
  // with a one-line reason that names the file: read-only, a FIFO, a directory or anything
  // but a regular file, in use by another run, unreadable.
  Result<void> open(const std::string& path, std::size_t size);
  // What the file held when it was opened (at most kLongestImage + 1 bytes).
  const std::vector<uint8_t>& contents() const { return contents_; }
  // Fails with the reason when the image could not be written. Not `durable`: the name holds
  // the old contents or the new whatever happens to the program, but only a later durable
  // write makes sure a power cut cannot take the new.
  Result<void> write(std::span<const uint8_t> data, bool durable = true);
  // Syncs the file under the name, and the directory's entry for it, to the disk: what a
  // write that was not durable left. Fails with the reason.
  Result<void> sync();
  // Removes the file again where open() made it and it is still the one under the name.
  void unmake();

 private:
  std::string path_;
  bool made_ = false;
  UniqueFd held_;
  std::vector<uint8_t> contents_;
};

// Why a file the program will write whole (replace_file) cannot be one: a file that is there
// must be a regular file that may be written; a missing one needs a directory it can be made
// in. Empty when it can.
std::string output_file_problem(const std::string& path);

// Writes the image under the name with replace_file; fails with the reason.
Result<void> write_image(const std::string& path, std::span<const uint8_t> data);

}  // namespace eprom
