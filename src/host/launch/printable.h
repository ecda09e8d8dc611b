#pragma once
// Messages on standard error quote what the user gave: an option, a key name, a file name.
// Such text may hold control characters, and a terminal takes an escape sequence inside a
// message as a command (clear the screen, retitle the window, remap keys), so every message
// passes through here on its way out.

#include <string>
#include <string_view>

namespace eprom {

// The text with each control character (C0, DEL, and C1 in UTF-8) written as \xHH;
// everything else, UTF-8 included, as it is.
std::string printable(std::string_view text);

// One line on standard error, "eprom: " and the message made printable.
void tell_error(std::string_view message);

}  // namespace eprom
