/*
 * Reports a broken property by aborting the process, and tests messages for control characters
 * other than tab.
 */
#include "common/fuzz_input.h"

#include <cstdio>
#include <cstdlib>

#include "host/ground/printable.h"

namespace eprom::fuzz {

void fail(const char* what, std::string_view detail) {
  std::fprintf(stderr, "fuzz property failed: %s", what);
  if (!detail.empty())
    std::fprintf(stderr, ": \"%.*s\"", static_cast<int>(detail.size()), detail.data());
  std::fputc('\n', stderr);
  std::abort();
}

bool one_line(std::string_view message) {
  if (message.empty()) return false;
  // Without the unsigned cast below, a byte such as 0xC3 would be negative where char is signed,
  // and so count as under 0x20.
  for (const char c : printable(message))
    if (static_cast<unsigned char>(c) < 0x20 && c != '\t') return false;
  return true;
}

}  // namespace eprom::fuzz
