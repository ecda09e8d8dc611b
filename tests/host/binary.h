#pragma once
// Runs the built program as a user would, in a scratch directory.

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace eprom::testing {

struct BinaryRun {
  int status = -1;
  std::string out;  // standard output and standard error together
};

// `args` are appended to the program's path as they are (a shell command line), after
// `prefix`. Started by root behind sudo, the program would give up root for the sudo user, who
// may not reach the scratch directory: it runs as the one running the tests.
inline BinaryRun run_binary(const std::string& args, const std::string& dir = ".",
                            const std::string& prefix = "") {
  const std::string command = "unset SUDO_UID SUDO_GID; cd '" + dir + "' && " + prefix + "'" +
                              std::string(EPROM_BINARY) + "' " + args + " </dev/null 2>&1";
  BinaryRun result;
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return result;
  char buf[4096];
  for (std::size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) result.out.append(buf, n);
  const int raw = pclose(p);
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return result;
}

inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void write_file(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// A scratch directory that goes with the object.
class ScratchDir {
 public:
  ScratchDir() {
    char tmpl[] = "/tmp/eprom-test-XXXXXX";
    path_ = mkdtemp(tmpl);
  }
  ~ScratchDir() { std::system(("rm -rf '" + path_ + "'").c_str()); }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

}  // namespace eprom::testing
