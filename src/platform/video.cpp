/*
 * Emulates BIOS text-screen services on the byte array in VideoMemory, where each cell is a
 * character followed by its attribute. The services share the cursor kept there: teletype writes
 * at it and moves it, and bios_read_char reads the cell under it. When teletype output runs off
 * the bottom row, it scrolls the whole screen through the same window code that callers can use
 * for smaller areas.
 */
#include "platform/video.h"

#include <algorithm>

namespace eprom {

uint8_t* VideoMemory::at(uint16_t segment, uint16_t offset) {
  if (segment < kTextSegment) return nullptr;
  // Segments lie 16 bytes apart, so kTextSegment + 1 with offset 0 is byte 16 of text. The test
  // above keeps the subtraction from going negative, and an address past the end gives null.
  const std::size_t linear = (static_cast<std::size_t>(segment - kTextSegment) << 4) + offset;
  return linear < text.size() ? &text[linear] : nullptr;
}

void VideoMemory::put(int row, int col, uint8_t ch, uint8_t attr) {
  text[cell(row, col)] = ch;
  text[cell(row, col) + 1] = attr;
}

void bios_set_mode(VideoMemory& video, uint8_t mode) {
  video.video_mode = mode;
  video.active_page = 0;
  for (std::size_t i = 0; i < kPageBytes; i += 2) {
    video.text[i] = ' ';
    video.text[i + 1] = 0x07;
  }
  video.cursor_row = 0;
  video.cursor_col = 0;
  video.cursor_start_line = 6;
  video.cursor_end_line = 7;
}

void bios_set_cursor_shape(VideoMemory& video, uint8_t start, uint8_t end) {
  video.cursor_start_line = start;
  video.cursor_end_line = end;
}

void bios_set_cursor(VideoMemory& video, uint8_t page, uint8_t row, uint8_t col) {
  if (page != 0) return;  // only page 0 is kept: the program shows no other
  video.cursor_row = row;
  video.cursor_col = col;
}

namespace {

struct Window {
  int top, left, bottom, right;
  bool empty() const { return top > bottom || left > right; }
};

// Cutting only the bottom and right is enough: a top or left beyond the screen then exceeds its
// opposite edge and the window counts as empty.
Window clip(uint8_t top, uint8_t left, uint8_t bottom, uint8_t right) {
  return Window{top, left, std::min<int>(bottom, kScreenRows - 1),
                std::min<int>(right, kScreenCols - 1)};
}

void blank_row(VideoMemory& video, int row, const Window& w, uint8_t attr) {
  for (int c = w.left; c <= w.right; ++c) video.put(row, c, ' ', attr);
}

void copy_row(VideoMemory& video, int from, int to, const Window& w) {
  for (int c = w.left; c <= w.right; ++c)
    video.put(to, c, video.char_at(from, c), video.attr_at(from, c));
}

}  // namespace

void bios_scroll_window(VideoMemory& video, ScrollDirection direction, uint8_t lines, uint8_t top,
                        uint8_t left, uint8_t bottom, uint8_t right, uint8_t attr) {
  const Window w = clip(top, left, bottom, right);
  if (w.empty()) return;
  const int height = w.bottom - w.top + 1;
  // Zero lines, or at least as many as the window is high, clears it all: n equals height, so the
  // copy loop does not run.
  const int n = (lines == 0 || lines >= height) ? height : lines;
  // Rows move towards the edge they scroll to; the rows left behind at the other edge blank.
  const bool up = direction == ScrollDirection::kUp;
  const int step = up ? 1 : -1;
  const int first = up ? w.top : w.bottom;
  // Copying starts at the edge the rows move towards, so each row is read before it is
  // overwritten. Scrolling rows 5 to 9 up by 2 copies 7 to 5, 8 to 6 and 9 to 7, then blanks 8 and
  // 9.
  for (int k = 0; k + n < height; ++k) copy_row(video, first + step * (k + n), first + step * k, w);
  for (int k = height - n; k < height; ++k) blank_row(video, first + step * k, w, attr);
}

uint8_t bios_read_char(const VideoMemory& video, uint8_t page) {
  if (page != 0 || !VideoMemory::on_screen(video.cursor_row, video.cursor_col)) return 0;
  return video.char_at(video.cursor_row, video.cursor_col);
}

// Gives true for the bell character alone, which leaves screen and cursor as they were; the caller
// does the ringing.
bool bios_teletype(VideoMemory& video, uint8_t ch) {
  int row = video.cursor_row;
  int col = video.cursor_col;
  switch (ch) {
    case 0x07: return true;
    case 0x08:
      if (col > 0) --col;
      break;
    case 0x0D: col = 0; break;
    case 0x0A: ++row; break;
    default:
      if (VideoMemory::on_screen(row, col)) video.put_char(row, col, ch);
      // Wraps as soon as the last column is filled, so the cursor never rests past the right edge
      // after a printed character.
      if (++col >= kScreenCols) {
        col = 0;
        ++row;
      }
      break;
  }
  // Scrolls only when this character took the cursor off the bottom row. A cursor that
  // bios_set_cursor had already placed below the screen moves on without disturbing the text.
  if (row >= kScreenRows && video.cursor_row < kScreenRows) {
    // The new bottom line takes the attribute of the cell the cursor stood on, as the BIOS does.
    const uint8_t attr = video.attr_at(kScreenRows - 1, std::min(col, kScreenCols - 1));
    bios_scroll_up(video, 1, 0, 0, kScreenRows - 1, kScreenCols - 1, attr);
    row = kScreenRows - 1;
  }
  video.cursor_row = static_cast<uint8_t>(row);
  video.cursor_col = static_cast<uint8_t>(col);
  return false;
}

}  // namespace eprom
