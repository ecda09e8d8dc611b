#pragma once
// Hex digits taken one at a time from a working value, as the status line, the checksum and
// the listing build their numbers.

#include <cstdint>

namespace eprom {

// Hex digit of the low four bits of the working value.
uint8_t CONV_2(uint16_t work);
// Rotates the working value right by four bits, then gives CONV_2 of it.
uint8_t CONV_1(uint16_t& work);

}  // namespace eprom
