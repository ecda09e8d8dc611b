/*
 * Rewrites text byte by byte so that a terminal shows its control characters instead of obeying
 * them, and prints error messages in that form.
 */
#include "host/launch/printable.h"

#include <cstdio>

namespace eprom {

namespace {

void put_escaped(std::string& out, unsigned char byte) {
  // Backslash, x, two digits and the final null make five.
  char text[5];
  std::snprintf(text, sizeof text, "\\x%02X", byte);
  out += text;
}

}  // namespace

std::string printable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    // Zero at the end, so a last lone 0xC2 passes unchanged.
    const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
    if (byte == 0xC2 && next >= 0x80 && next <= 0x9F) {  // U+0080 to U+009F
      put_escaped(out, byte);
      put_escaped(out, next);
      ++i;
    } else if (byte < 0x20 || byte == 0x7F) {
      put_escaped(out, byte);
    } else {
      out.push_back(static_cast<char>(byte));
    }
  }
  return out;
}

void tell_error(std::string_view message) {
  std::fprintf(stderr, "eprom: %s\n", printable(message).c_str());
}

}  // namespace eprom
