#pragma once
// The three reading passes: copy the EPROM into the buffer, blank check, verify. They share
// one skeleton: install prompt, heading, one read cycle per byte from address 0, the status
// line every 256 addresses, and a stop with a prompt at each byte that fails the pass's test
// (or, with PARMS' at_mismatch kGoOn, no stop). A pass gives how it ended; the menu's routines
// leave that in PARMS' outcome for the menu's sequences.

#include <string_view>

#include "common/program_state.h"

namespace eprom {

inline constexpr std::string_view MSG9 = "Reading EPROM$";
inline constexpr std::string_view MSG15 = "Blank Checking\r\n$";
inline constexpr std::string_view MSG5 = "Verifying$";
inline constexpr std::string_view ERR13 = "Blank test error$";
inline constexpr std::string_view ERR10 = "Verify error occurred$";
inline constexpr std::string_view MSG14 =
    "Press space bar to continue.\r\nAny other key to return to menu.\r\n$";

// The install prompt, then the pass.
void EPROM_BUF(Program& prog);
void BLANK_TEST(Program& prog);
void VER_EPROM_BUF(Program& prog);

// The passes alone, on an idle card with the part in the socket (as the install prompt leaves
// them): from the heading to the card's reset at the end.
PassOutcome read_pass(Program& prog);
PassOutcome blank_pass(Program& prog);
PassOutcome verify_pass(Program& prog);

}  // namespace eprom
