/*
 * Draws one line of progress text and redraws it in place: each move returns to the start of the
 * terminal line, writes the new text and erases what a longer earlier line left behind it.
 */
#include "host/shell/progress_bar.h"

#include <algorithm>
#include <cmath>

namespace eprom {

namespace {
constexpr int kBarWidth = 24;
}  // namespace

std::string ProgressBar::line(const ProgressReport& report) {
  std::string bar(kBarWidth, ' ');
  std::fill_n(bar.begin(), std::lround(report.share * kBarWidth), '#');
  char left[32] = "";
  if (report.seconds_left) {
    // Rounding to whole seconds before the split keeps the seconds below 60: 119.7 becomes 120 and
    // shows as 2:00.
    const long remaining = std::lround(*report.seconds_left);
    std::snprintf(left, sizeof left, "%ld:%02ld left", remaining / 60, remaining % 60);
  }
  char text[160];
  std::snprintf(text, sizeof text, "%-12s 0x%04X [%s] %3d%% %7.0f B/s %s", report.what.c_str(),
                report.address, bar.c_str(), static_cast<int>(report.share * 100),
                report.bytes_per_second, left);
  return text;
}

void ProgressBar::moves(const ProgressReport& report) {
  std::fprintf(out_, "\r%s\033[K", line(report).c_str());
  std::fflush(out_);
  drawn_ = true;
}

void ProgressBar::clear() {
  if (drawn_) std::fputs("\r\033[K", out_);
  std::fflush(out_);
  drawn_ = false;
}

}  // namespace eprom
