#pragma once
// Terminal keys (as ncurses reports them) into the PC's character and scan codes.

#include <optional>

#include "platform/keyboard.h"

namespace eprom {

// `is_key_code` tells a curses KEY_ code from a character. No value: a key the PC has no code
// for, which the program never sees.
std::optional<KeyPress> pc_key(bool is_key_code, unsigned value);

}  // namespace eprom
