/*
 * Carries out DOS console calls on the emulated screen and keyboard. Output goes character by
 * character through teletype, which turns the BIOS routine's bell result into a ring. Input comes
 * from the keyboard; dos_read_char shares dos_pending_scan with its own next call, while
 * dos_line_input reads keys directly and leaves that field alone.
 */
#include "platform/dos_console.h"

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

void dos_line_input(Pc& pc, uint8_t* record) {
  const int capacity = record[0];
  if (capacity == 0) return;
  uint8_t* text = record + 2;
  int count = 0;
  const int start_col = pc.video.cursor_col;
  // Teletype backspace only moves the cursor, so a space blanks the cell and a second backspace
  // steps back onto it.
  auto erase_last = [&] {
    --count;
    teletype(pc, 0x08);
    teletype(pc, ' ');
    teletype(pc, 0x08);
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
      while (count > 0 && pc.video.cursor_col > start_col) erase_last();
      count = 0;
      continue;
    }
    // Keeps one place for the CR: capacity 5 takes 4 characters and the CR lands at text[4], so
    // the record needs capacity + 2 bytes.
    if (count >= capacity - 1) {
      pc.bell.ring();
      continue;
    }
    text[count++] = key.ascii;
    teletype(pc, key.ascii);
  }
}

}  // namespace eprom
