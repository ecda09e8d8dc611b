#pragma once
// --progress=json: a command's progress as JSON Lines, for a program to read, terminal or
// not: a line as each step begins, at most ten a second while it runs, and a last one as the
// command ends ("state": "finished") or a signal ends it ("stopped"):
//   {"step":"programming","address":4660,"done":36864,"total":73728,"share":0.42,
//    "seconds_left":31.5,"state":"running"}
// done and total are bytes of the command's work; share is of its expected counted time, which
// seconds_left (null in the first tenth of a second) is reckoned from.

#include <cstdio>

#include "host/shell/job_progress.h"

namespace eprom {

class ProgressJson final : public ProgressView {
 public:
  explicit ProgressJson(std::FILE* out) : out_(out) {}
  void begins(const ProgressReport& report) override { write(report, "running"); }
  void moves(const ProgressReport& report) override { write(report, "running"); }
  void ends(const ProgressReport& report) override {
    write(report, report.finished ? "finished" : "stopped");
  }

 private:
  void write(const ProgressReport& report, const char* state);

  std::FILE* out_;
};

}  // namespace eprom
