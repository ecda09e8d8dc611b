#include "host/shell/write_back_verdict.h"

#include <string_view>

namespace eprom {

void mark_not_saved(std::vector<std::string>& report) {
  static constexpr std::string_view kOk = ": ok";
  for (std::string& line : report) {
    const std::size_t at = line.rfind(kOk);
    if (at == std::string::npos) continue;
    const std::size_t after = at + kOk.size();
    if (after == line.size() || line[after] == ' ')
      line.replace(at, std::string::npos, ": not saved");
  }
}

}  // namespace eprom
