/*
 * Rewrites success verdicts, and makes the JSON line, for a write-back that failed.
 */
#include "host/shell/write_back_verdict.h"

#include <string_view>

#include "record/record_json.h"
#include "record/record_lines.h"

namespace eprom {

void mark_not_saved(std::vector<std::string>& report) {
  static constexpr std::string_view kOk = ": ok";
  for (std::string& verdict : report) {
    for (std::size_t at = verdict.find(kOk); at != std::string::npos;
         at = verdict.find(kOk, at + 1)) {
      const std::size_t after = at + kOk.size();
      // Only a whole word counts: ": okay" is passed over.
      if (after != verdict.size() && verdict[after] != ' ' && verdict[after] != '\n') continue;
      const std::size_t line_end = verdict.find('\n', at);
      // The newline stays, so the lines below keep their place: ": ok (2 passes)\n" becomes ": not
      // saved\n".
      verdict.replace(at, line_end == std::string::npos ? std::string::npos : line_end - at,
                      ": not saved");
    }
  }
}

std::string write_back_failure_json(const std::string& message) {
  return record_line(WriteBackLine{message});
}

}  // namespace eprom
