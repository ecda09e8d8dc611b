/*
 * Formats a value zero-padded through a 16-byte buffer, so snprintf cuts widths above 15 digits to
 * 15.
 */
#include "platform/hex_text.h"

#include <cstdio>

namespace eprom {

std::string hex_digits(uint32_t value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*X", digits, value);
  return text;
}

std::string hex_number(uint32_t value, int digits) { return "0x" + hex_digits(value, digits); }

}  // namespace eprom
