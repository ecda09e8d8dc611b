#include "host/report/report_command.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "commands/log_report.h"
#include "common/exit_status.h"
#include "host/files/unique_fd.h"
#include "host/ground/printable.h"
#include "host/ports/privileges.h"
#include "host/report/report_chart.h"

namespace eprom {

namespace {

// Feeds the lines of `path` ("-": standard input) to the reader; gives false with the reason
// when the file cannot be read. A line longer than the reader takes is cut there, and the
// reader tells it.
bool read_log(const std::string& path, LogReader& reader, std::string& why) {
  UniqueFd opened;
  int fd = STDIN_FILENO;
  if (path != "-") {
    opened = UniqueFd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!opened) {
      why = std::strerror(errno);
      return false;
    }
    fd = opened.get();
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
      why = std::strerror(errno);
      return false;
    }
    if (S_ISDIR(st.st_mode)) {
      why = "a directory";
      return false;
    }
    if (!S_ISREG(st.st_mode) && !S_ISFIFO(st.st_mode)) {
      why = "not a regular file or a pipe";
      return false;
    }
    // Opened without waiting for a writer; a pipe is then read as usual, waiting for its data.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  }
  std::string line;
  std::size_t number = 1;
  bool overlong = false;
  char block[1 << 16];
  for (;;) {
    const ssize_t got = ::read(fd, block, sizeof block);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      why = std::strerror(errno);
      return false;
    }
    if (got == 0) break;
    for (ssize_t i = 0; i < got; ++i) {
      if (block[i] == '\n') {
        reader.add_line(path, number++, line);
        line.clear();
        overlong = false;
      } else if (line.size() <= kLongestLogLine) {
        line += block[i];
      } else if (!overlong) {
        overlong = true;  // the reader refuses the line for its length; the rest is dropped
      }
    }
  }
  if (!line.empty()) reader.add_line(path, number, line);
  return true;
}

}  // namespace

int run_report(const Options& options) {
  // The logs and the chart are the user's: whatever rights the program was started with for
  // the card go first.
  SystemIdCalls ids;
  drop_privileges(ids);

  const auto& logs = options.job.operands;
  if (options.job.chart) {
    struct stat chart {};
    if (::stat(options.job.chart->c_str(), &chart) == 0)
      for (const std::string& path : logs) {
        struct stat log {};
        if (path != "-" && ::stat(path.c_str(), &log) == 0 && log.st_dev == chart.st_dev &&
            log.st_ino == chart.st_ino) {
          tell_error("report: the chart \"" + *options.job.chart + "\" is the log \"" + path +
                     "\": it would be written over");
          return kStatusNotDone;
        }
      }
  }

  LogReader reader;
  for (const std::string& path : logs) {
    std::string why;
    if (!read_log(path, reader, why)) {
      std::string message = "report: cannot read the log \"" + path;
      message += "\": ";
      message += why;
      tell_error(message);
      return kStatusNotDone;
    }
  }
  const LogReport report = reader.report();
  int status = kStatusGood;
  for (const LogProblem& p : report.problems) {
    tell_error("report: " + p.file + ":" + std::to_string(p.line) + ": " + p.what +
               "; the line is left out");
    status = kStatusNotDone;
  }
  for (const std::string& line : report_lines(report)) std::printf("%s\n", printable(line).c_str());
  std::fflush(stdout);
  if (options.job.chart) {
    std::string why;
    if (!write_report_chart(*options.job.chart, report, why)) {
      tell_error("report: cannot write the chart \"" + *options.job.chart + "\": " + why);
      return kStatusNotDone;
    }
  }
  return status;
}

}  // namespace eprom
