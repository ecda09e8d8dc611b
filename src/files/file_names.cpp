/*
 * Measures the directory prefix of a DOS name in one forward scan.
 */
#include "files/file_names.h"

#include <cstring>

namespace eprom {

std::size_t directory_length(const char* name) {
  std::size_t length = 0;
  const std::size_t n = std::strlen(name);
  const char letter = static_cast<char>(name[0] & ~0x20);
  if (n >= 2 && name[1] == ':' && letter >= 'A' && letter <= 'Z') length = 2;
  for (std::size_t i = 0; i < n; ++i) {
    // The last separator wins, also over the drive's 2: "C:\A\B.BIN" gives 5.
    if (name[i] == '\\' || name[i] == '/') length = i + 1;
  }
  return length;
}

}  // namespace eprom
