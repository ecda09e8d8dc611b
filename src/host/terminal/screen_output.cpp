#include "host/terminal/screen_output.h"

#include <curses.h>
#include <term.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace eprom {

namespace {

std::string capability(const char* name) {
  const char* cap = tigetstr(const_cast<char*>(name));
  // tigetstr answers (char*)-1 for a name that is not a string capability.
  const auto* not_a_string = reinterpret_cast<char*>(-1);  // NOLINT(performance-no-int-to-ptr)
  if (cap == nullptr || cap == not_a_string) return {};
  return cap;
}

// A capability with its parameters filled in, without the padding ("$<5>") that only
// terminals on slow serial lines needed.
std::string formatted(const std::string& cap, int a, int b = 0) {
  if (cap.empty()) return {};
  const char* text = tiparm(cap.c_str(), a, b);
  if (text == nullptr) return {};
  std::string out;
  for (const char* p = text; *p != '\0'; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* end = std::strchr(p, '>');
      if (end != nullptr) {
        p = end;
        continue;
      }
    }
    out += *p;
  }
  return out;
}

std::string plain_capability(const std::string& cap) {
  return cap.empty() ? cap : formatted(cap, 0);
}

}  // namespace

TerminalCaps TerminalCaps::from_terminfo() {
  TerminalCaps caps;
  caps.position = capability("cup");
  caps.right = capability("cuf");
  caps.left = capability("cub");
  caps.line_start = plain_capability(capability("cr"));
  caps.foreground = capability("setaf");
  caps.background = capability("setab");
  caps.bold = plain_capability(capability("bold"));
  caps.reverse = plain_capability(capability("rev"));
  caps.plain = plain_capability(capability("sgr0"));
  caps.default_colours = plain_capability(capability("op"));
  caps.auto_margin = tigetflag(const_cast<char*>("am")) > 0;
  caps.wrap_glitch = tigetflag(const_cast<char*>("xenl")) > 0;
  return caps;
}

ScreenOutput::ScreenOutput(TerminalCaps caps, const std::array<CellLook, 256>& looks,
                           const std::array<std::string, 256>& glyphs)
    : caps_(std::move(caps)), looks_(looks), glyphs_(glyphs) {}

void ScreenOutput::forget() {
  sent_valid_ = false;
  cursor_known_ = false;
  look_known_ = false;
}

std::string ScreenOutput::hand_over() {
  std::string out = caps_.plain + caps_.default_colours;
  forget();
  return out;
}

// The columns between the cursor and the next changed cell already hold what they should, in
// the look the terminal has now: sending them again may be shorter than a cursor movement.
bool ScreenOutput::gap_can_be_rewritten(int row, int from, int to, const VideoMemory& video) const {
  for (int c = from; c < to; ++c) {
    const std::size_t i = VideoMemory::cell(row, c);
    if (!look_known_ || !(looks_[video.text[i + 1]] == look_)) return false;
    if (glyphs_[video.text[i]].size() != 1) return false;
  }
  return true;
}

void ScreenOutput::move_to(int row, int col, const VideoMemory& video, std::string& out) {
  if (cursor_known_ && row == row_ && col == col_) return;
  std::string best = formatted(caps_.position, row, col);
  const auto consider = [&best](std::string candidate) {
    if (!candidate.empty() && (best.empty() || candidate.size() < best.size()))
      best = std::move(candidate);
  };
  if (cursor_known_ && row == row_) {
    if (col > col_) {
      consider(formatted(caps_.right, col - col_));
      if (static_cast<std::size_t>(col - col_) < best.size() &&
          gap_can_be_rewritten(row, col_, col, video)) {
        std::string gap;
        for (int c = col_; c < col; ++c) gap += glyphs_[video.text[VideoMemory::cell(row, c)]];
        consider(gap);
      }
    } else {
      consider(formatted(caps_.left, col_ - col));
      if (!caps_.line_start.empty())
        consider(col == 0 ? caps_.line_start : caps_.line_start + formatted(caps_.right, col));
    }
  }
  out += best;
  cursor_known_ = true;
  row_ = row;
  col_ = col;
}

void ScreenOutput::set_look(const CellLook& look, std::string& out) {
  if (look_known_ && look == look_) return;
  // Bold and reverse video end only with everything else (sgr0), colours included.
  if (!look_known_ || (look_.bold && !look.bold) || (look_.reverse && !look.reverse)) {
    out += caps_.plain;
    look_ = CellLook{};
  }
  if (look.bold && !look_.bold) out += caps_.bold;
  if (look.reverse && !look_.reverse) out += caps_.reverse;
  if (look.foreground >= 0 && look.foreground != look_.foreground)
    out += formatted(caps_.foreground, look.foreground);
  if (look.background >= 0 && look.background != look_.background)
    out += formatted(caps_.background, look.background);
  look_ = look;
  look_known_ = true;
}

std::string ScreenOutput::update(const VideoMemory& video) {
  std::string out;
  for (int r = 0; r < kScreenRows; ++r) {
    for (int c = 0; c < kScreenCols; ++c) {
      const std::size_t i = VideoMemory::cell(r, c);
      const uint8_t ch = video.text[i];
      const uint8_t attribute = video.text[i + 1];
      if (sent_valid_ && sent_[i] == ch && sent_[i + 1] == attribute) continue;
      // The last cell of a terminal that moves on as soon as it is written would scroll the
      // whole screen up: it is left as it is.
      const bool last_cell = r == kScreenRows - 1 && c == kScreenCols - 1;
      if (last_cell && caps_.auto_margin && !caps_.wrap_glitch) continue;
      move_to(r, c, video, out);
      set_look(looks_[attribute], out);
      out += glyphs_[ch];
      sent_[i] = ch;
      sent_[i + 1] = attribute;
      col_ = c + 1;
      // Past the last column the terminal's cursor is wherever its margins put it.
      if (col_ == kScreenCols) cursor_known_ = false;
    }
  }
  sent_valid_ = true;
  if (VideoMemory::on_screen(video.cursor_row, video.cursor_col))
    move_to(video.cursor_row, video.cursor_col, video, out);
  return out;
}

}  // namespace eprom
