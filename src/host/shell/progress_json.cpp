/*
 * Formats a progress report as one record line and flushes it at once, so a piped reader sees it
 * promptly.
 */
#include "host/shell/progress_json.h"

#include "record/record_lines.h"

namespace eprom {

void ProgressJson::write(const ProgressReport& report, const char* state) {
  const ProgressLine line{report.what,  report.address,      report.done, report.total,
                          report.share, report.seconds_left, state};
  std::fprintf(out_, "%s\n", record_line(line).c_str());
  std::fflush(out_);
}

}  // namespace eprom
