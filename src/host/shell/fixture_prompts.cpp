/*
 * Turns a full-screen dialogue into plain line output: a call prints the rows from printed_ down
 * to the last one with text, then blocks until a newline comes in and answers as the Enter key.
 */
#include "host/shell/fixture_prompts.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>

#include "host/ground/stop_signals.h"

namespace eprom {

KeyPress FixturePrompts::operator()() {
  // With no new text, last stops at printed_ - 1: nothing is printed and printed_ stays.
  int last = kScreenRows - 1;
  while (last >= printed_ && row_text(last).empty()) --last;
  for (int r = printed_; r <= last; ++r) std::printf("%s\n", row_text(r).c_str());
  printed_ = last + 1;
  std::printf("[press Enter to go on] ");
  std::fflush(stdout);
  for (;;) {
    char ch = 0;
    const ssize_t n = read(STDIN_FILENO, &ch, 1);
    StopSignals::check();
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw Interrupted{SIGHUP};
    if (ch == '\n') break;
  }
  return KeyPress{0x0D, 0x1C};
}

std::string FixturePrompts::row_text(int row) const {
  std::string text;
  for (int c = 0; c < kScreenCols; ++c) text += static_cast<char>(video_.char_at(row, c));
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace eprom
