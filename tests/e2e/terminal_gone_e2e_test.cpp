// A terminal that goes away without a SIGHUP (the program does not lead the terminal's session,
// as when its shell ignores the signal): the program sees the end of its input and ends as
// SIGHUP ends it, the socket written back, instead of polling a dead terminal for ever.

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "host/binary.h"

namespace eprom::testing {
namespace {

// The program on the slave side of a pty that is nobody's controlling terminal, so that closing
// the master sends no signal to anyone.
class PtyProgram {
 public:
  PtyProgram(const std::string& dir, const std::vector<std::string>& args) {
    int slave = -1;
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    if (openpty(&master_, &slave, nullptr, nullptr, &size) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      setsid();  // a session of its own, without a controlling terminal
      dup2(slave, STDIN_FILENO);
      dup2(slave, STDOUT_FILENO);
      dup2(slave, STDERR_FILENO);
      if (slave > STDERR_FILENO) close(slave);
      close(master_);
      if (chdir(dir.c_str()) != 0) _exit(126);
      setenv("TERM", "xterm", 1);
      exec_binary(args);
    }
    close(slave);
  }
  ~PtyProgram() {
    if (master_ >= 0) close(master_);
    if (pid_ > 0 && !ended_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  PtyProgram(const PtyProgram&) = delete;
  PtyProgram& operator=(const PtyProgram&) = delete;

  bool started() const { return master_ >= 0 && pid_ > 0; }

  // Reads what the program writes until `text` has gone by; false after about ten seconds.
  bool wait_for(const std::string& text) {
    for (int polls = 0; polls < 100 && seen_.find(text) == std::string::npos; ++polls) {
      pollfd fd{master_, POLLIN, 0};
      if (poll(&fd, 1, 100) <= 0) continue;
      char buf[4096];
      const ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) return false;
      seen_.append(buf, static_cast<std::size_t>(n));
    }
    return seen_.find(text) != std::string::npos;
  }

  void type(const std::string& keys) const {
    const ssize_t n = write(master_, keys.data(), keys.size());
    (void)n;
  }

  void close_terminal() {
    close(master_);
    master_ = -1;
  }

  // The exit status once the program has ended; -1 when it has not ended within about ten
  // seconds (it would spin there for ever).
  int wait_status() {
    for (int polls = 0; polls < 100; ++polls) {
      int raw = 0;
      if (waitpid(pid_, &raw, WNOHANG) == pid_) {
        ended_ = true;
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return -1;
  }

 private:
  int master_ = -1;
  pid_t pid_ = -1;
  bool ended_ = false;
  std::string seen_;
};

struct GoneCase {
  const char* name;
  std::vector<std::string> args;
  const char* keys;       // typed before the terminal goes
  const char* waits_for;  // on the screen before it goes
};

void PrintTo(const GoneCase& c, std::ostream* os) { *os << c.name; }

class TerminalGone : public ::testing::TestWithParam<GoneCase> {};

TEST_P(TerminalGone, EndsAsAHangUpDoes) {
  const GoneCase& c = GetParam();
  ScratchDir dir;
  std::vector<std::string> args = c.args;
  args.insert(args.end(), {"--socket", "part.bin"});
  PtyProgram program(dir.path(), args);
  ASSERT_TRUE(program.started());
  ASSERT_TRUE(program.wait_for("Enter selection"));
  program.type(c.keys);
  ASSERT_TRUE(program.wait_for(c.waits_for));
  program.close_terminal();
  EXPECT_EQ(program.wait_status(), 128 + SIGHUP);
  EXPECT_EQ(read_file(dir.file("part.bin")).size(), 0x2000U) << "the socket is written back";
}

const GoneCase kGone[] = {
    {"at_a_key_wait", {}, "", "Enter selection"},
    {"in_the_middle_of_a_pass", {"--realtime"}, "p\rx", "CAUTION"},
};

INSTANTIATE_TEST_SUITE_P(Ends, TerminalGone, ::testing::ValuesIn(kGone),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace eprom::testing
