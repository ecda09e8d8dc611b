#pragma once
// Messages on standard error quote what the user gave: an option, a key name, a file name.
// Such text may hold control characters, and a terminal takes an escape sequence inside a
// message as a command (clear the screen, retitle the window, remap keys), so every message
// passes through here on its way out.

#include <string>
#include <string_view>

namespace eprom {

// The text with each control character written as \xHH, byte by byte: C0, DEL, C1 (as a bare
// byte 0x80-0x9F or in UTF-8), and the bidirectional embeddings, overrides and isolates
// (U+202A-U+202E, U+2066-U+2069). Everything else, UTF-8 and stray high bytes, as it is.
std::string printable(std::string_view text);

// The text in double quotes, as a message names a file or a value the user gave. (A string, not
// a string_view: with a std::string argument this is the exact match, not std::quoted.)
std::string quoted(const std::string& text);

// One line on standard error, "eprom: " and the message made printable.
void tell_error(std::string_view message);

}  // namespace eprom
