#include "host/report/report_command.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "commands/log_report.h"
#include "common/exit_status.h"
#include "host/files/unique_fd.h"
#include "host/ground/printable.h"
#include "host/ground/privileges.h"
#include "host/ground/stop_signals.h"
#include "host/report/report_chart.h"

namespace eprom {

namespace {

// A serial seen twice is a fault the logs show, as a part that failed.
constexpr int kStatusSerialSeenTwice = kStatusPartFailed;
constexpr std::size_t kLineDigits = 5;  // of the line numbers the places of runs are padded to

// Opens `path` ("-": standard input, left as it is, and no descriptor); fails with the reason
// when it cannot be read.
Result<UniqueFd> open_log(const std::string& path) {
  UniqueFd opened;
  if (path != "-") {
    opened = UniqueFd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!opened) return Failure{std::strerror(errno)};
    const int fd = opened.get();
    struct stat st {};
    if (::fstat(fd, &st) != 0) return Failure{std::strerror(errno)};
    if (S_ISDIR(st.st_mode)) return Failure{"a directory"};
    if (!S_ISREG(st.st_mode) && !S_ISFIFO(st.st_mode))
      return Failure{"not a regular file or a pipe"};
    // Opened without waiting for a writer; a pipe is then read as usual, waiting for its data.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  }
  return opened;
}

// Feeds the lines of `fd` to the reader as `path`'s; fails with the reason when a read
// fails. A line longer than the reader takes is cut there, and the reader tells it.
Result<void> read_log(int fd, const std::string& path, LogReader& reader) {
  std::string line;
  std::size_t number = 1;
  char block[1 << 16];
  for (;;) {
    const ssize_t got = ::read(fd, block, sizeof block);
    if (got < 0 && errno == EINTR) {
      StopSignals::check();  // a log from a pipe nobody writes to must not hold off a stop
      continue;
    }
    if (got < 0) return Failure{std::strerror(errno)};
    if (got == 0) break;
    const char* at = block;
    const char* const end = block + got;
    while (at < end) {
      const auto* newline = static_cast<const char*>(std::memchr(at, '\n', end - at));
      const char* stop = newline != nullptr ? newline : end;
      // The reader refuses a line for its length; past that, the rest of it is dropped.
      const std::size_t room = kLongestLogLine + 1 - std::min(line.size(), kLongestLogLine + 1);
      line.append(at, std::min<std::size_t>(room, stop - at));
      if (newline == nullptr) break;
      reader.add_line(path, number++, line);
      line.clear();
      at = newline + 1;
    }
  }
  if (!line.empty()) reader.add_line(path, number, line);
  return {};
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

  // Each run is printed once it is done and each problem once it is found: the report holds
  // only the runs still open and the sums, however long the logs.
  const bool json = options.job.json;
  int status = kStatusGood;
  std::size_t width = 0;
  for (const std::string& path : logs) width = std::max(width, path.size() + 1 + kLineDigits);
  LogSinks sinks;
  sinks.run = [&](const RunSummary& run) {
    const std::string line = json ? run_json(run) : run_line(run, width);
    std::printf("%s\n", printable(line).c_str());
  };
  sinks.problem = [&](const LogProblem& p) {
    tell_error("report: " + p.file + ":" + std::to_string(p.line) + ": " + p.what +
               "; the line is left out");
    status = kStatusNotDone;
  };
  sinks.clash = [&](const SerialClash& clash) { tell_error("report: " + clash_text(clash)); };
  // Every log is opened before the report begins, so that one that cannot be read is told
  // before anything is printed.
  std::vector<UniqueFd> opened(logs.size());
  for (std::size_t i = 0; i < logs.size(); ++i) {
    Result<UniqueFd> log = open_log(logs[i]);
    if (!log) {
      tell_error("report: cannot read the log \"" + logs[i] + "\": " + log.error());
      return kStatusNotDone;
    }
    opened[i] = std::move(log).value();
  }
  LogReader reader(sinks);
  if (!json) std::printf("%s\n", kRunsHeading);
  for (std::size_t i = 0; i < logs.size(); ++i) {
    const std::string& path = logs[i];
    if (const Result<void> read =
            read_log(opened[i] ? opened[i].get() : STDIN_FILENO, path, reader);
        !read) {
      std::fflush(stdout);
      std::string message = "report: cannot read the log \"" + path;
      message += "\": ";
      message += read.error();
      tell_error(message);
      return kStatusNotDone;
    }
  }
  const LogReport report = reader.report();
  if (json)
    std::printf("%s\n", printable(all_json(report)).c_str());
  else
    for (const std::string& line : summary_lines(report))
      std::printf("%s\n", printable(line).c_str());
  std::fflush(stdout);
  if (!report.clashes.empty() && status == kStatusGood) status = kStatusSerialSeenTwice;
  if (options.job.chart) {
    if (const Result<void> written = write_report_chart(*options.job.chart, report); !written) {
      tell_error("report: cannot write the chart \"" + *options.job.chart +
                 "\": " + written.error());
      return kStatusNotDone;
    }
  }
  return status;
}

}  // namespace eprom
