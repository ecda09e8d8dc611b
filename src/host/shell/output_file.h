#pragma once
// A file a command will write when its job is done: made beside the target as a hidden new
// file before the card is touched (so that an output that cannot be written is refused first),
// and put in the target's place only when every byte is on the disk.

#include <string>

namespace eprom {

class PendingOutput {
 public:
  // Throws std::runtime_error with a one-line message when the target cannot be written.
  explicit PendingOutput(const std::string& target);
  ~PendingOutput();
  PendingOutput(const PendingOutput&) = delete;
  PendingOutput& operator=(const PendingOutput&) = delete;

  // Gives false and the reason when the data could not be written; the target is then as it
  // was.
  bool commit(const std::string& data, std::string& why);

 private:
  std::string target_;
  std::string temp_;
  int fd_ = -1;
};

}  // namespace eprom
