#pragma once
// Terminal keys (as ncurses reports them) into the PC's character and scan codes.

#include <cwchar>
#include <optional>
#include <string>
#include <vector>

#include "platform/keyboard.h"

namespace eprom {

// `is_key_code` tells a curses KEY_ code from a character. No value: a key the PC has no code
// for, which the program never sees.
std::optional<KeyPress> pc_key(bool is_key_code, unsigned value);

// Turns what curses reads one getch() at a time (a byte of the terminal's input, or a KEY_
// code for a key it has recognised) into the PC's keys. It decodes the locale's multibyte
// characters itself, and Alt with a key in the two forms a terminal sends it:
//  - Esc followed at once by the key. Curses waits the escape delay after an Esc for what
//    follows, so a key that came within it is read together with the Esc, in the same burst;
//    an Esc with nothing behind it in its burst is the Esc key, and a key typed later is a key
//    of its own.
//  - The meta form: the key's byte with the high bit set, where that byte is no character of
//    the locale (a lone byte that begins no UTF-8 character; any such byte in an ASCII locale).
// An Alt form the BIOS has no code for (Alt with an arrow, a comma ...) gives no key, as on the
// PC; the menus never see it.
class TerminalKeyDecoder {
 public:
  // Each key this value completes is appended to `keys`.
  void take(int value, std::vector<KeyPress>& keys);
  // The burst has ended (curses has nothing more): an Esc or a byte still waiting for what
  // follows it stands alone.
  void settle(std::vector<KeyPress>& keys);

 private:
  void take_byte(unsigned char byte, std::vector<KeyPress>& keys);
  void take_character(unsigned value, std::vector<KeyPress>& keys);
  // The first byte held is the meta form of a key; the bytes after it are taken again.
  void first_held_is_meta(std::vector<KeyPress>& keys);

  bool esc_held_ = false;
  std::string held_;  // the bytes of a multibyte character so far
  std::mbstate_t state_{};
};

}  // namespace eprom
