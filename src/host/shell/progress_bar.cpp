#include "host/shell/progress_bar.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace eprom {

namespace {
constexpr uint32_t kSettleWaitCounts = 0x10;
constexpr int kBarWidth = 24;
}  // namespace

void ProgressBar::step(const ProgressStep& step) {
  step_ = step;
  if (!started_) {
    started_ = true;
    began_ = Clock::now();
  }
}

void ProgressBar::finished() {
  if (drawn_) std::fputs("\r\033[K", out_);
  std::fflush(out_);
  drawn_ = false;
}

uint32_t ProgressBar::done() const {
  const int64_t into = static_cast<int64_t>(prog_.P.ADDR_CNT) - step_.first;
  const auto within = static_cast<uint32_t>(std::clamp<int64_t>(into, 0, step_.bytes));
  return std::min(step_.done_before + within, step_.total);
}

std::string ProgressBar::line(Clock::time_point now) const {
  const uint32_t bytes = done();
  const double fraction = step_.total == 0 ? 1.0 : static_cast<double>(bytes) / step_.total;
  const double seconds = std::chrono::duration<double>(now - began_).count();
  const double rate = seconds > 0 ? bytes / seconds : 0;
  std::string bar(kBarWidth, ' ');
  std::fill_n(bar.begin(), std::lround(fraction * kBarWidth), '#');
  char text[160];
  char left[32] = "";
  if (rate > 0) {
    const long remaining = std::lround((step_.total - bytes) / rate);
    std::snprintf(left, sizeof left, "%ld:%02ld left", remaining / 60, remaining % 60);
  }
  std::snprintf(text, sizeof text, "%-12s 0x%04X [%s] %3d%% %7.0f B/s %s", step_.what,
                prog_.P.ADDR_CNT, bar.c_str(), static_cast<int>(fraction * 100), rate, left);
  return text;
}

void ProgressBar::wait(uint32_t counts) {
  if (counts > kSettleWaitCounts || !started_) return;
  const Clock::time_point now = Clock::now();
  if (drawn_ && now - last_draw_ < kInterval) return;
  if (!drawn_ && now - began_ < kInterval) return;
  last_draw_ = now;
  drawn_ = true;
  std::fprintf(out_, "\r%s\033[K", line(now).c_str());
  std::fflush(out_);
}

}  // namespace eprom
