#pragma once
// The small operations every device pass is built from: card reset, address counting and
// output, the counted wait, the listing's byte read, the install prompt, the status line and
// the hex digits.

#include <cstdint>
#include <string_view>

#include "menus/parms.h"

namespace eprom {

inline constexpr std::string_view MSG7 = "Please install $";
inline constexpr std::string_view MSG8 = " into socket.\r\nPress any key to begin.$";

inline constexpr uint16_t kSettleCount = 0x10;  // before every read, after every pulse

// The parts whose pin 27 is address line A14 rather than a program pin: the 27256 class and
// the 27512. Their address goes out with bit 6 as A14, and they are pulsed by chip select.
constexpr bool pin27_is_a14(uint8_t rom_size) {
  return rom_size == kSize27256 || rom_size == kSize27512;
}

void INIT_ROM(Program& prog);
void CLR_ADDR(Program& prog);
void INC_ADDR_CNT(Program& prog);
void DMP_ADDR(Program& prog);
void BUSSDELAY(Program& prog);
// Reads the byte at the card's address into NAMETEXT[index++]; ROM_DATA and the result are
// that byte with its halves exchanged, so CONV_2 then CONV_1 give its high then low digit.
uint16_t READ_ROM(Program& prog, int& index);
void CHK_SIZE(Program& prog);
void PRINT_ADDR(Program& prog);

// Hex digit of the low four bits of the working value.
uint8_t CONV_2(uint16_t work);
// Rotates the working value right by four bits, then gives CONV_2 of it.
uint8_t CONV_1(uint16_t& work);

}  // namespace eprom
