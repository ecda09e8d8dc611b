#include "host/ground/printable.h"

#include <cstdio>

namespace eprom {

namespace {

void put_escaped(std::string& out, std::string_view bytes) {
  for (const char c : bytes) {
    char text[5];
    std::snprintf(text, sizeof text, "\\x%02X", static_cast<unsigned char>(c));
    out += text;
  }
}

bool continues(std::string_view text, std::size_t at) {
  return at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80;
}

// The length of the well-formed UTF-8 sequence at `at` and the character it encodes, or 0 when
// the byte there starts none (a stray continuation byte, an overlong form, a surrogate).
std::size_t utf8_at(std::string_view text, std::size_t at, char32_t& ch) {
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = 0;
  char32_t lowest = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    ch = lead & 0x1F;
    lowest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    ch = lead & 0x0F;
    lowest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    ch = lead & 0x07;
    lowest = 0x10000;
  } else {
    return 0;
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (!continues(text, at + i)) return 0;
    ch = (ch << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
  }
  if (ch < lowest || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) return 0;
  return length;
}

// C1 controls (0x9B alone is CSI to a terminal), and the bidirectional embeddings, overrides
// and isolates, which turn the rest of a line round so that it reads as something else.
bool is_control(char32_t ch) {
  return ch < 0x20 || ch == 0x7F || (ch >= 0x80 && ch <= 0x9F) || (ch >= 0x202A && ch <= 0x202E) ||
         (ch >= 0x2066 && ch <= 0x2069);
}

}  // namespace

std::string printable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    char32_t ch = 0;
    std::size_t length = utf8_at(text, i, ch);
    if (length == 0) {  // a byte of its own: ASCII, or not UTF-8 at all
      length = 1;
      ch = static_cast<unsigned char>(text[i]);
    }
    const std::string_view bytes = text.substr(i, length);
    if (is_control(ch))
      put_escaped(out, bytes);
    else
      out += bytes;
    i += length;
  }
  return out;
}

std::string quoted(const std::string& text) { return '"' + text + '"'; }

void tell_error(std::string_view message) {
  std::fprintf(stderr, "eprom: %s\n", printable(message).c_str());
}

}  // namespace eprom
