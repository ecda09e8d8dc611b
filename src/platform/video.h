#pragma once
// The PC's colour text screen as the program sees it: the text buffer at segment 0xB800 and the
// BIOS data the video services keep, with the BIOS video services the program calls.

#include <array>
#include <cstddef>
#include <cstdint>

namespace eprom {

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenCols = 80;
inline constexpr uint16_t kTextSegment = 0xB800;
inline constexpr std::size_t kPageBytes = 4096;  // one 80x25 page, rounded up as the adapter does
inline constexpr int kPageCount = 8;
inline constexpr std::size_t kRowBytes = std::size_t{kScreenCols} * 2;

// Colour text memory (B800:0000 to BFFF:000F) and the part of the BIOS data area the video
// services use. A cell is a character byte followed by an attribute byte.
struct VideoMemory {
  std::array<uint8_t, kPageCount * kPageBytes> text{};

  uint8_t video_mode = 3;         // 0040:0049
  uint8_t active_page = 0;        // 0040:0062
  uint8_t cursor_row = 0;         // 0040:0051, page 0
  uint8_t cursor_col = 0;         // 0040:0050, page 0
  uint8_t cursor_start_line = 6;  // 0040:0061
  uint8_t cursor_end_line = 7;    // 0040:0060

  // The byte at segment:offset of the colour text memory; nullptr outside it.
  uint8_t* at(uint16_t segment, uint16_t offset);

  uint8_t char_at(int row, int col) const { return text[cell(row, col)]; }
  uint8_t attr_at(int row, int col) const { return text[cell(row, col) + 1]; }
  void put(int row, int col, uint8_t ch, uint8_t attr);
  void put_char(int row, int col, uint8_t ch) { text[cell(row, col)] = ch; }

  static std::size_t cell(int row, int col) {
    return static_cast<std::size_t>(row) * kRowBytes + static_cast<std::size_t>(col) * 2;
  }
  static bool on_screen(int row, int col) {
    return row >= 0 && row < kScreenRows && col >= 0 && col < kScreenCols;
  }
};

// BIOS video services (INT 10h). Only page 0 is ever shown; the program uses no other.
void bios_set_mode(VideoMemory& video, uint8_t mode);                              // 00h
void bios_set_cursor_shape(VideoMemory& video, uint8_t start, uint8_t end);        // 01h
void bios_set_cursor(VideoMemory& video, uint8_t page, uint8_t row, uint8_t col);  // 02h
// 06h (up) and 07h (down): scroll the window by `lines`, 0 blanking it in `attr`. The window
// is clipped to the screen, as the BIOS clips it. The cursor does not move.
enum class ScrollDirection { kUp, kDown };
void bios_scroll_window(VideoMemory& video, ScrollDirection direction, uint8_t lines, uint8_t top,
                        uint8_t left, uint8_t bottom, uint8_t right, uint8_t attr);
inline void bios_scroll_up(VideoMemory& video, uint8_t lines, uint8_t top, uint8_t left,
                           uint8_t bottom, uint8_t right, uint8_t attr) {
  bios_scroll_window(video, ScrollDirection::kUp, lines, top, left, bottom, right, attr);
}
inline void bios_scroll_down(VideoMemory& video, uint8_t lines, uint8_t top, uint8_t left,
                             uint8_t bottom, uint8_t right, uint8_t attr) {
  bios_scroll_window(video, ScrollDirection::kDown, lines, top, left, bottom, right, attr);
}
// 07h with 0 lines: the window becomes blanks in `attr`, the way every screen lays its bands.
inline void bios_fill_window(VideoMemory& video, uint8_t top, uint8_t left, uint8_t bottom,
                             uint8_t right, uint8_t attr) {
  bios_scroll_down(video, 0, top, left, bottom, right, attr);
}
// 08h: the character at the cursor of the page (0 when the cursor is off the screen).
uint8_t bios_read_char(const VideoMemory& video, uint8_t page);
// 0Eh: teletype output of one character at the cursor: CR, LF, BS and BEL act as controls,
// every other byte is written into the cell, whose attribute stays. Wraps at column 80 and
// scrolls the screen up at the bottom. Returns true for BEL, which the caller sounds.
bool bios_teletype(VideoMemory& video, uint8_t ch);

}  // namespace eprom
