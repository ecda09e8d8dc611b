#pragma once
// The fixture's instructions of program -t MC68701 on standard output: at every key wait the
// program makes, the screen's new rows are printed and Enter is waited for on standard input.

#include <string>

#include "platform/keyboard.h"
#include "platform/video.h"

namespace eprom {

class FixturePrompts {
 public:
  explicit FixturePrompts(const VideoMemory& video) : video_(video) {}
  // Prints what is new on the screen and waits for Enter; throws Interrupted on a stop signal
  // or when standard input ends (the terminal went away).
  KeyPress operator()();

 private:
  std::string row_text(int row) const;

  const VideoMemory& video_;
  int printed_ = 0;
};

}  // namespace eprom
