/*
 * Joins a number and its noun; only 1 takes the singular, so 0 gives "0 bytes".
 */
#include "platform/counted.h"

namespace eprom {

std::string counted(uint64_t n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

std::string counted(uint64_t n, std::string_view noun) {
  return counted(n, noun, std::string(noun) + "s");
}

}  // namespace eprom
