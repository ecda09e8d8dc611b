#pragma once
// Runs a shell command line in which `eprom` is the built program, as a user types it with
// pipes and redirects: standard input is /dev/null unless the line says otherwise.

#include <string>

#include "host/binary.h"

namespace eprom::testing {

struct ShellRun {
  int status = -1;  // the last eprom's, inside a pipe as well
  std::string out;  // the line's standard output, where it does not redirect it
  std::string err;  // standard error
};

inline ShellRun run_line(const std::string& line, const std::string& dir) {
  const std::string command =
      "unset SUDO_UID SUDO_GID; cd '" + dir + "' && eprom() { '" + std::string(EPROM_BINARY) +
      "' \"$@\"; s=$?; echo $s > .status; return $s; }; { " + line + "\n} </dev/null 2>.stderr";
  ShellRun run;
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return run;
  char buf[4096];
  for (std::size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) run.out.append(buf, n);
  pclose(p);
  const std::string status = read_file(dir + "/.status");
  run.status = status.empty() ? -1 : std::stoi(status);
  run.err = read_file(dir + "/.stderr");
  return run;
}

}  // namespace eprom::testing
