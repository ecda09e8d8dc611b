#pragma once
// Runs the built program as a user would, in a scratch directory.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace eprom::testing {

struct BinaryRun {
  int status = -1;
  std::string out;  // standard output and standard error together
};

// `args` are appended to the program's path as they are (a shell command line), after
// `prefix`; standard input comes from `input` (a path, relative to dir). Started by root behind
// sudo, the program would give up root for the sudo user, who may not reach the scratch
// directory: it runs as the one running the tests.
inline BinaryRun run_binary(const std::string& args, const std::string& dir = ".",
                            const std::string& prefix = "",
                            const std::string& input = "/dev/null") {
  const std::string command = "unset SUDO_UID SUDO_GID; cd '" + dir + "' && " + prefix + "'" +
                              std::string(EPROM_BINARY) + "' " + args + " <'" + input + "' 2>&1";
  BinaryRun result;
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return result;
  char buf[4096];
  for (std::size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) result.out.append(buf, n);
  const int raw = pclose(p);
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return result;
}

// In a child: becomes the program with these arguments, as the one running the tests (see
// run_binary); status 127 when it cannot.
[[noreturn]] inline void exec_binary(const std::vector<std::string>& args) {
  unsetenv("SUDO_UID");
  unsetenv("SUDO_GID");
  std::vector<char*> argv{const_cast<char*>(EPROM_BINARY)};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execv(EPROM_BINARY, argv.data());
  _exit(127);
}

// Starts the program in `dir` with these arguments, standard input from /dev/null, standard
// output and error into the file `output` (relative to dir; none: /dev/null) and the
// descriptors in `closed` closed. Gives its pid; finish_binary waits for it.
inline pid_t start_binary(const std::vector<std::string>& args, const std::string& dir,
                          const std::string& output = "", std::initializer_list<int> closed = {}) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  if (chdir(dir.c_str()) != 0) _exit(126);
  const int in = open("/dev/null", O_RDONLY);
  const int out =
      open(output.empty() ? "/dev/null" : output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  dup2(in, 0);
  dup2(out, 1);
  dup2(out, 2);
  close_range(3, ~0U, 0);
  for (const int fd : closed) close(fd);
  exec_binary(args);
}

// Sends `sig` to `pid` and waits (at most a few seconds) until the process has taken it, and
// no longer: a signal sent again while the first is still pending would be merged with it, and
// one sent much later would find the program gone.
inline void signal_and_wait_taken(pid_t pid, int sig) {
  kill(pid, sig);
  const unsigned long long bit = 1ULL << (sig - 1);
  for (int tries = 0; tries < 1000000; ++tries) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    bool pending = false;
    for (std::string line; std::getline(status, line);)
      if (line.rfind("SigPnd:", 0) == 0 || line.rfind("ShdPnd:", 0) == 0)
        pending = pending || (std::stoull(line.substr(7), nullptr, 16) & bit) != 0;
    if (!pending) return;
  }
}

// The exit status of a program start_binary started; -1 when a signal killed it.
inline int finish_binary(pid_t pid) {
  int raw = 0;
  if (waitpid(pid, &raw, 0) != pid) return -1;
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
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

// Bytes as code might hold them, that repeat across no address line of a part.
inline std::string varied_bytes(uint32_t size, uint32_t seed = 12345) {
  std::string s(size, '\0');
  uint32_t x = seed;
  for (char& c : s) {
    x = x * 1103515245 + 12345;
    c = static_cast<char>(x >> 16);
  }
  return s;
}

// The output with each verdict's continuation lines (indented by two spaces) joined to the
// line before: the verdict as it reads, wherever the 80 columns broke it.
inline std::string unwrapped(const std::string& out) {
  std::string text;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("  ", 0) == 0 && !text.empty()) {
      text.back() = ' ';
      text += line.substr(2);
    } else {
      text += line;
    }
    text += '\n';
  }
  return text;
}

// Writes each named file that has contents into `dir`, then runs the program there.
inline BinaryRun run_with_files(const ScratchDir& dir, const std::string& args,
                                std::initializer_list<std::pair<std::string, std::string>> files) {
  for (const auto& [name, contents] : files)
    if (!contents.empty()) write_file(dir.file(name), contents);
  return run_binary(args, dir.path());
}

}  // namespace eprom::testing
