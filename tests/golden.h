#pragma once
// Golden screens: files in tests/golden in the --screen format.

#include <fstream>
#include <sstream>
#include <string>

namespace eprom::testing {

inline std::string golden(const std::string& name) {
  std::ifstream in(std::string(EPROM_SOURCE_DIR) + "/tests/golden/" + name);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace eprom::testing
