#include "platform/dos_console.h"

#include <array>
#include <utility>

namespace eprom {

namespace {

void teletype(Pc& pc, uint8_t ch) {
  if (bios_teletype(pc.video, ch)) pc.bell.ring();
}

}  // namespace

void dos_write_text(Pc& pc, std::string_view text) {
  for (char c : text) {
    if (c == '$') break;
    teletype(pc, static_cast<uint8_t>(c));
  }
}

void dos_write_char(Pc& pc, uint8_t ch) { teletype(pc, ch); }

uint8_t dos_read_char(Pc& pc) {
  if (pc.dos_pending_scan) {
    const uint8_t scan = *pc.dos_pending_scan;
    pc.dos_pending_scan.reset();
    return scan;
  }
  const KeyPress key = pc.keyboard.read_key();
  // An Up key returns 0 now and 0x48 at the next call, which then takes no new key.
  if (key.ascii == 0) pc.dos_pending_scan = key.scan;
  return key.ascii;
}

uint8_t dos_read_char_echo(Pc& pc) {
  const uint8_t ch = dos_read_char(pc);
  teletype(pc, ch);
  return ch;
}

namespace {

constexpr uint8_t kTab = 0x09;
constexpr int kTabStop = 8;

// Whether the line input shows this character as a caret and its letter (Ctrl-G as ^G).
constexpr bool shown_with_caret(uint8_t ch) { return ch < 0x20 && ch != kTab; }

// Shows a character typed into the line as DOS's line input echoes it: a control character
// as ^ and its letter, a Tab as blanks to the next tab stop, any other as itself.
void echo_typed(Pc& pc, uint8_t ch) {
  if (ch == kTab) {
    do teletype(pc, ' ');
    while (pc.video.cursor_col % kTabStop != 0);
  } else if (shown_with_caret(ch)) {
    teletype(pc, '^');
    teletype(pc, static_cast<uint8_t>(ch + '@'));
  } else {
    teletype(pc, ch);
  }
}

int cell_index(int row, int col) { return row * kScreenCols + col; }

}  // namespace

void dos_line_input(Pc& pc, uint8_t* record) {
  const int capacity = record[0];
  if (capacity == 0) return;
  uint8_t* text = record + 2;
  int count = 0;
  // Where the echo of each character began, so that Backspace takes back all it showed.
  std::array<std::pair<uint8_t, uint8_t>, 256> shown_at{};
  auto erase_last = [&] {
    --count;
    const auto [row, col] = shown_at[static_cast<std::size_t>(count)];
    const int cells = cell_index(pc.video.cursor_row, pc.video.cursor_col) - cell_index(row, col);
    if (cells == 1 && pc.video.cursor_row == row) {
      teletype(pc, 0x08);
      teletype(pc, ' ');
      teletype(pc, 0x08);
      return;
    }
    // Several cells, or the echo went on at the next row: blank them from where it began.
    for (int i = 0; i < cells; ++i) {
      const int at = cell_index(row, col) + i;
      if (VideoMemory::on_screen(at / kScreenCols, at % kScreenCols))
        pc.video.put_char(at / kScreenCols, at % kScreenCols, ' ');
    }
    bios_set_cursor(pc.video, 0, row, col);
  };
  for (;;) {
    const KeyPress key = pc.keyboard.read_key();
    if (key.ascii == 0) continue;  // extended keys edit nothing here
    if (key.ascii == 0x0D) {
      text[count] = 0x0D;
      record[1] = static_cast<uint8_t>(count);
      teletype(pc, 0x0D);
      return;
    }
    if (key.ascii == 0x08) {
      if (count > 0) erase_last();
      continue;
    }
    if (key.ascii == 0x1B) {
      // Esc drops what was typed; the entry stays open at the column where it began.
      while (count > 0) erase_last();
      continue;
    }
    if (count >= capacity - 1) {
      pc.bell.ring();
      continue;
    }
    shown_at[static_cast<std::size_t>(count)] = {pc.video.cursor_row, pc.video.cursor_col};
    text[count++] = key.ascii;
    echo_typed(pc, key.ascii);
  }
}

}  // namespace eprom
