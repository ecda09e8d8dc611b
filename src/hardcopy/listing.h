#pragma once
// The EPROM listing on the printer: the chip in the socket, read through the card, sixteen
// bytes a line as address, hex byte pairs and characters.

#include <string_view>

#include "common/program_state.h"

namespace eprom {

inline constexpr std::string_view MSG12 = "Printing contents of ROM\r\n$";
inline constexpr std::string_view ERR9 = "Printer not on line$";

// Prompts for the part, then prints BUFSIZE bytes of it from address 0. Esc at the prompt
// prints nothing; a printer that refuses a character stops the listing with ERR9 until a key.
void H_COPY(Program& prog);
// The listing alone, on an idle card with the part in the socket (as the install prompt leaves
// them), to its end or its first refused character (outcome kPrinterNotOnLine); ends with the
// card reset. `at_refusal` runs after a refused character, before the reset (the menu's
// message and its key wait).
void listing_pass(Program& prog, void (*at_refusal)(Program&) = nullptr);

}  // namespace eprom
