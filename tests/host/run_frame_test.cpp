// The frame every command and the menu run in: a second stop signal waits for the clean-up of
// the first, a clean-up that hangs is cut short and says so, and a write that fails on a closed
// pipe or past the file-size limit is told with status 2 instead of killing the program.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "host/binary.h"

namespace eprom::testing {
namespace {

// How a child is started: in a process group of its own (as timeout starts it), and with
// standard output a pipe whose reader has gone.
struct StartChoices {
  bool own_group = false;
  bool output_to_closed_pipe = false;
  int input = -1;  // standard input, when not /dev/null
};

// As start_binary, with standard error (and standard output, unless it goes to the closed
// pipe) into `output`.
pid_t start_program(const std::vector<std::string>& args, const std::string& dir,
                    const std::string& output, StartChoices choices = {}) {
  const pid_t pid = fork();
  // Both sides, so that the group is there whichever runs first.
  if (choices.own_group) setpgid(pid, pid == 0 ? 0 : pid);
  if (pid != 0) return pid;
  if (chdir(dir.c_str()) != 0) _exit(126);
  const int in = choices.input >= 0 ? choices.input : open("/dev/null", O_RDONLY);
  const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  dup2(in, 0);
  dup2(out, 1);
  dup2(out, 2);
  if (choices.output_to_closed_pipe) {
    int ends[2];
    if (pipe(ends) != 0) _exit(126);
    close(ends[0]);
    dup2(ends[1], 1);
  }
  close_range(3, ~0U, 0);
  // As a shell leaves them, whatever the test runner ignores.
  signal(SIGPIPE, SIG_DFL);
  signal(SIGXFSZ, SIG_DFL);
  exec_binary(args);
}

// The exit status, 128 plus the signal that killed it, or -2 when it had not ended after a
// generous limit (it is then killed): a hang fails the test instead of stalling the suite.
int finish_within(pid_t pid, int seconds = 40) {
  int raw = 0;
  for (int tries = 0; tries < seconds * 100; ++tries) {
    if (waitpid(pid, &raw, WNOHANG) == pid)
      return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    usleep(10000);
  }
  kill(pid, SIGKILL);
  waitpid(pid, &raw, 0);
  return -2;
}

bool wait_for(const std::function<bool()>& ready) {
  for (int tries = 0; tries < 1000; ++tries) {
    if (ready()) return true;
    usleep(10000);
  }
  return false;
}

// "the last byte programmed 0x0574" in the message: that address.
long last_programmed(const std::string& out) {
  const std::string mark = "the last byte programmed 0x";
  const std::size_t at = out.find(mark);
  if (at == std::string::npos) return -1;
  return std::strtol(out.c_str() + at + mark.size(), nullptr, 16);
}

TEST(RunFrame, ASecondSignalCloseAfterTheFirstWaitsForTheCleanUp) {
  const struct {
    const char* name;
    int first;
    int second;
    bool to_group;  // the second goes to the process group, as timeout sends it
  } cases[] = {
      {"kill -INT twice", SIGINT, SIGINT, false},
      {"the program, then its process group (timeout -s INT)", SIGINT, SIGINT, true},
      {"SIGTERM, then Ctrl-C", SIGTERM, SIGINT, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    const std::string image = varied_bytes(0x2000);
    write_file(dir.file("code.bin"), image);
    const pid_t pid = start_program({"program", "-t", "2764", "--realtime", "code.bin", "--socket",
                                     "part.bin", "--log", "log.jsonl", "--trace", "trace"},
                                    dir.path(), dir.file("out"), {.own_group = c.to_group});
    // The read before the pulses has its line in the log: the pulses are under way.
    const bool programming = wait_for([&] { return !read_file(dir.file("log.jsonl")).empty(); });
    usleep(100000);
    signal_and_wait_taken(pid, c.first);
    kill(c.to_group ? -pid : pid, c.second);
    const int status = finish_within(pid);
    ASSERT_TRUE(programming) << "the read never ended";
    const std::string out = read_file(dir.file("out"));
    EXPECT_EQ(status, 128 + c.first);
    EXPECT_NE(out.find("program broken off by signal " + std::to_string(c.first)),
              std::string::npos)
        << out;
    const long last = last_programmed(out);
    ASSERT_GT(last, 0) << "how far it got is told: " << out;
    const std::string part = read_file(dir.file("part.bin"));
    ASSERT_EQ(part.size(), image.size());
    EXPECT_TRUE(part.compare(0, last + 1, image, 0, last + 1) == 0)
        << "the socket file keeps what was pulsed";
    const std::string trace = read_file(dir.file("trace"));
    EXPECT_EQ(trace.back(), '\n') << "the trace is written to its end";
    const std::string log = read_file(dir.file("log.jsonl"));
    EXPECT_EQ(log.back(), '\n');
    // The pass broken off has its line too, saying so, and no byte in it was given up.
    const std::string last_line = log.substr(log.rfind('\n', log.size() - 2) + 1);
    EXPECT_NE(last_line.find("\"key\":\"p\""), std::string::npos) << log;
    EXPECT_NE(last_line.find("\"reason\":\"broken off by signal " + std::to_string(c.first)),
              std::string::npos)
        << last_line;
    EXPECT_EQ(last_line.find("\"failure\""), std::string::npos) << last_line;
  }
}

// The menu's operation under way when a signal ends the run has its line in the log too.
TEST(RunFrame, AMenuOperationBrokenOffByASignalHasItsLogLine) {
  ScratchDir dir;
  // The type screen first, which the log records at once; then the buffer is programmed.
  write_file(dir.file("keys"), "s5p<Enter> q");
  const pid_t pid = start_program({"--keys", "keys", "--realtime", "--log", "log.jsonl"},
                                  dir.path(), dir.file("out"));
  const bool programming = wait_for([&] { return !read_file(dir.file("log.jsonl")).empty(); });
  usleep(300000);
  signal_and_wait_taken(pid, SIGINT);
  EXPECT_EQ(finish_within(pid), 128 + SIGINT);
  ASSERT_TRUE(programming) << "the type screen's line never came";
  const std::string log = read_file(dir.file("log.jsonl"));
  const std::string last_line = log.substr(log.rfind('\n', log.size() - 2) + 1);
  EXPECT_NE(last_line.find("\"key\":\"p\""), std::string::npos) << log;
  EXPECT_NE(last_line.find("\"reason\":\"broken off by signal 2"), std::string::npos) << last_line;
}

TEST(RunFrame, AStoppedRunTellsWhatItsTraceLost) {
  ScratchDir dir;
  ASSERT_EQ(mkfifo(dir.file("trace").c_str(), 0600), 0);
  int reader = open(dir.file("trace").c_str(), O_RDONLY | O_NONBLOCK);
  const pid_t pid = start_program({"blank", "-t", "27512", "--realtime", "--trace", "trace"},
                                  dir.path(), dir.file("out"));
  // The trace's reader goes once the first lines have come: the next write fails (EPIPE).
  char first[1];
  const bool started = wait_for([&] { return read(reader, first, 1) == 1; });
  close(reader);
  usleep(100000);
  kill(pid, SIGTERM);
  EXPECT_EQ(finish_within(pid), 128 + SIGTERM);
  ASSERT_TRUE(started);
  const std::string out = read_file(dir.file("out"));
  EXPECT_NE(out.find("cannot write the trace file \"trace\": Broken pipe (the trace is cut short)"),
            std::string::npos)
      << out;
}

TEST(RunFrame, AStopSignalEndsAWaitForStandardInput) {
  const std::vector<std::string> commands[] = {
      {"report", "-"},
      {"checksum", "-"},
      {"convert", "-", "out.hex"},
  };
  for (const auto& args : commands) {
    SCOPED_TRACE(args.front());
    ScratchDir dir;
    // A pipe whose writer stays but writes nothing.
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const pid_t pid = start_program(args, dir.path(), dir.file("out"), {.input = ends[0]});
    close(ends[0]);
    const bool waits = wait_for([&] {
      std::ifstream wchan("/proc/" + std::to_string(pid) + "/wchan");
      std::string line;
      std::getline(wchan, line);
      return line.find("pipe_read") != std::string::npos;
    });
    kill(pid, SIGINT);
    EXPECT_EQ(finish_within(pid), 128 + SIGINT);
    close(ends[1]);
    ASSERT_TRUE(waits) << "never read standard input";
    const std::string out = read_file(dir.file("out"));
    EXPECT_EQ(out.find("cut short"), std::string::npos) << "stopped at once: " << out;
  }
}

// A FIFO for the log that its reader holds open and never reads, with room for one page: the
// run's end waits for it for good, as for a disk that no longer answers.
class StalledFifo {
 public:
  explicit StalledFifo(const std::string& path) {
    mkfifo(path.c_str(), 0600);
    fd_ = open(path.c_str(), O_RDONLY | O_NONBLOCK);
    fcntl(fd_, F_SETPIPE_SZ, 4096);
  }
  ~StalledFifo() { close(fd_); }
  StalledFifo(const StalledFifo&) = delete;
  StalledFifo& operator=(const StalledFifo&) = delete;
  bool open_for_reading() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

TEST(RunFrame, ACleanUpThatHangsIsCutShortByALaterSignalOrItsTimeLimitAndSaysSo) {
  const struct {
    const char* name;
    bool second_signal;
    const char* told;
  } cases[] = {
      {"a signal well after the first", true,
       "eprom: the clean-up after signal 2 hung and was cut short by signal 15"},
      {"no other signal", false, "eprom: the clean-up after signal 2 did not end in 10 s"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    const StalledFifo log(dir.file("log.fifo"));
    ASSERT_TRUE(log.open_for_reading());
    const pid_t pid =
        start_program({"read", "-t", "2764", "--reads", "10", "--log", "log.fifo", "part.bin"},
                      dir.path(), dir.file("out"));
    // The reads are done and their verdict told; the records wait for the log's reader.
    const bool read = wait_for(
        [&] { return read_file(dir.file("out")).find("reads alike") != std::string::npos; });
    kill(pid, SIGINT);
    if (c.second_signal) {
      usleep(1500000);
      kill(pid, SIGTERM);
    }
    EXPECT_EQ(finish_within(pid), 128 + SIGINT);
    ASSERT_TRUE(read) << read_file(dir.file("out"));
    EXPECT_NE(read_file(dir.file("out")).find(c.told), std::string::npos)
        << read_file(dir.file("out"));
  }
}

TEST(RunFrame, AWritePastTheFileSizeLimitIsToldAndTheOldFileKeptWhole) {
  ScratchDir dir;
  write_file(dir.file("code.bin"), varied_bytes(0x2000));
  // A log to report on; the chart it draws is larger than the limit below.
  ASSERT_EQ(run_binary("program -q -t 2764 code.bin --socket s.bin --log r.log", dir.path()).status,
            0);
  const struct {
    const char* args;
    const char* file;
    std::size_t old_size;  // of the old file, before or beyond the limit
  } cases[] = {
      {"convert code.bin out.hex", "out.hex", 100000},
      {"convert code.bin out.hex", "out.hex", 2000},
      {"report r.log --chart out.png", "out.png", 100000},
      {"report r.log --chart out.png", "out.png", 2000},
      {"read -t 2764 --socket code.bin out.hex", "out.hex", 100000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.args) + ", the old file " + std::to_string(c.old_size));
    const std::string old = varied_bytes(static_cast<uint32_t>(c.old_size), 77);
    write_file(dir.file(c.file), old);
    // Hard-linked: the file is written in place, not replaced by a new one.
    unlink(dir.file("link").c_str());
    ASSERT_EQ(link(dir.file(c.file).c_str(), dir.file("link").c_str()), 0);
    const BinaryRun run = run_binary(c.args, dir.path(), "ulimit -f 8; ");
    EXPECT_EQ(run.status, 2) << run.out;
    EXPECT_NE(run.out.find("\"" + std::string(c.file) + "\""), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("File too large"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("could not be put back"), std::string::npos) << run.out;
    EXPECT_TRUE(read_file(dir.file(c.file)) == old) << "the old file whole";
  }
}

TEST(RunFrame, AClosedPipeOnStandardOutputIsToldAndTheOtherOutputsWritten) {
  ScratchDir dir;
  write_file(dir.file("code.bin"), varied_bytes(0x2000));
  ASSERT_EQ(run_binary("program -q -t 2764 code.bin --socket s.bin --log r.log", dir.path()).status,
            0);
  const struct {
    std::vector<std::string> args;
    const char* also_written;  // an output beside standard output, or none
  } cases[] = {
      {{"convert", "code.bin", "--format", "ihex", "-"}, nullptr},
      {{"report", "r.log", "--chart", "chart.png"}, "chart.png"},
      {{"read", "-t", "2764", "--socket", "code.bin", "--format", "ihex", "-"}, nullptr},
      {{"checksum", "code.bin"}, nullptr},
      {{"--help"}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.front());
    unlink(dir.file("chart.png").c_str());
    const pid_t pid =
        start_program(c.args, dir.path(), dir.file("err"), {.output_to_closed_pipe = true});
    EXPECT_EQ(finish_within(pid), 2);
    const std::string err = read_file(dir.file("err"));
    EXPECT_NE(err.find("standard output"), std::string::npos) << err;
    if (c.also_written != nullptr) {
      EXPECT_EQ(read_file(dir.file(c.also_written)).substr(0, 4), "\x89PNG");
    }
  }
}

}  // namespace
}  // namespace eprom::testing
