#pragma once
// Programming the EPROM from the buffer at a typed start address, each byte pulsed and read
// back until it holds or fifteen attempts have failed. With the MC68701 selected the buffer
// goes to its fixture instead.

#include <cstdint>
#include <string_view>

#include "common/program_state.h"

namespace eprom {

inline constexpr std::string_view MSG3 = "Enter Starting address (0000-FFFF)$";
inline constexpr std::string_view MSG10 = "Programming\r\nCAUTION: Do not remove eprom!!$";
inline constexpr std::string_view ERR11 = "Programming error occurred! Replace Eprom.$";

inline constexpr uint8_t kMaxAttempts = 15;
inline constexpr uint16_t kStandardPulse = 0x5100;
inline constexpr uint16_t kIntelligentBase = 0xA2;  // doubled once for the first pulse

// The start address entry, the install prompt, the pass and, when a byte is given up, the
// failure stop; with the MC68701 selected, its fixture instead.
void BURN_EPROM(Program& prog);

// The start address entry: START_ADDR from up to four typed hex digits, kept on Enter alone;
// false on Esc, with the outcome kAbandoned.
bool enter_start_address(Program& prog);
// The pass alone, on an idle card with the part in the socket (as the install prompt leaves
// them): BUFSIZE bytes of the buffer from START_ADDR on. Ends with the card reset and gives
// kOk, or kFailed with the byte given up; the bytes after it are not programmed.
PassOutcome program_pass(Program& prog);

// Shifts the address being built left by four bits and puts the value of one typed character
// into the low four: 0-9, A-F and a-f give their hex values; nothing is refused.
void CHNG(uint16_t& address, uint8_t ch);
// DELAY for the next pulse, from ALG_TYPE and ERROR_CNT.
void UPDATE_RATE(Program& prog);
// One program pulse at the current address on the program pin (bit 6 of the high address).
void PROGRAM(Program& prog);
// The same for the parts whose pin 27 is A14: the pulse is on chip select.
void BURN_256(Program& prog);

}  // namespace eprom
