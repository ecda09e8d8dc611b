#pragma once
// DOS console services (INT 21h) on the BIOS screen and keyboard.

#include <cstdint>
#include <string_view>

#include "platform/pc.h"

namespace eprom {

// 09h: writes text at the cursor by teletype up to its "$" (or its end).
void dos_write_text(Pc& pc, std::string_view text);
// What 09h writes of a text: the characters before its "$".
constexpr std::string_view written_text(std::string_view text) {
  return text.substr(0, text.find('$'));
}
// 02h: writes one character by teletype; a "$" is written like any other character.
void dos_write_char(Pc& pc, uint8_t ch);
// 07h: waits for a character without echo. A key without a character code gives 0 first and
// its scan code at the next call.
uint8_t dos_read_char(Pc& pc);
// 01h: the same, with echo at the cursor.
uint8_t dos_read_char_echo(Pc& pc);
// 0Ah: buffered line input into a record: byte 0 the capacity, byte 1 the count typed, then the
// characters and the CR. At most capacity - 1 characters; a further one is refused with the
// bell. A control character is echoed as ^ and its letter, a Tab as blanks to the next tab
// stop. Backspace erases the last character and all its echo, Esc clears the line (which stays
// open), Enter ends.
void dos_line_input(Pc& pc, uint8_t* record);

}  // namespace eprom
