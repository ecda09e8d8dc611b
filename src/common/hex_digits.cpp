/*
 * Turns nibbles of a word into upper-case ASCII digits.
 */
#include "common/hex_digits.h"

namespace eprom {

uint8_t CONV_2(uint16_t work) {
  const auto nibble = static_cast<uint8_t>(work & 0x0F);
  return static_cast<uint8_t>(nibble < 10 ? '0' + nibble : 'A' + nibble - 10);
}

uint8_t CONV_1(uint16_t& work) {
  // 0x1234 becomes 0x4123 and gives '3'; four calls restore it.
  work = static_cast<uint16_t>((work >> 4) | (work << 12));
  return CONV_2(work);
}

}  // namespace eprom
