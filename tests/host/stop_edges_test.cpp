// A stop signal at the edges of a run: while the start waits on a FIFO, while a printer command
// runs, and in the trace of the clean-up that follows it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/binary.h"

namespace eprom::testing {
namespace {

std::string proc_line(pid_t pid, const char* what) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/" + what);
  std::string line;
  std::getline(in, line);
  return line;
}

// Waits (at most a few seconds) until `pid` sleeps in the kernel's wait for the other end of
// a FIFO; false when it never does. Where the kernel does not name its waits, a process that
// has slept for a while is taken for one that waits.
bool blocks_on_fifo(pid_t pid) {
  int asleep = 0;
  for (int tries = 0; tries < 500; ++tries) {
    const std::string wait = proc_line(pid, "wchan");
    if (wait == "wait_for_partner") return true;
    const std::string stat = proc_line(pid, "stat");
    const std::size_t state = stat.rfind(')');
    const bool sleeping = state != std::string::npos && stat.compare(state, 3, ") S") == 0;
    asleep = sleeping ? asleep + 1 : 0;
    if ((wait.empty() || wait == "0") && asleep >= 30) return true;
    usleep(10000);
  }
  return false;
}

TEST(StopEdges, ASignalWhileTheStartWaitsOnAFifoEndsTheRunAsAnySignalDoes) {
  const struct {
    std::vector<std::string> args;  // "fifo" is a FIFO nobody opens
    int signal;
  } cases[] = {
      {{"blank", "-t", "2764", "--trace", "fifo"}, SIGINT},
      {{"blank", "-t", "2764", "--log", "fifo"}, SIGTERM},
      {{"--keys", "keys", "--screen", "fifo"}, SIGTERM},
      {{"verify", "-t", "2764", "fifo"}, SIGTERM},
      {{"checksum", "fifo"}, SIGHUP},
      {{"--keys", "fifo"}, SIGTERM},
      {{"--keys", "keys", "--trace", "fifo"}, SIGQUIT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.back() + " " + c.args.front() + " " + strsignal(c.signal));
    ScratchDir dir;
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
    write_file(dir.file("keys"), "q");
    const pid_t pid = start_binary(c.args, dir.path(), "out");
    const bool blocked = blocks_on_fifo(pid);
    kill(pid, c.signal);
    EXPECT_EQ(finish_binary(pid), 128 + c.signal) << read_file(dir.file("out"));
    ASSERT_TRUE(blocked) << "never waited on the FIFO";
    EXPECT_EQ(read_file(dir.file("out")), "") << "a signal is no bad input";
  }
}

bool process_group_gone(pid_t group) {
  for (int tries = 0; tries < 500; ++tries) {
    if (kill(-group, 0) != 0) return true;
    usleep(10000);
  }
  return false;
}

TEST(StopEdges, APrinterCommandStillRunningIsEndedWithTheProgramAndTold) {
  const struct {
    const char* name;
    std::vector<std::string> args;
    const char* ended;
  } cases[] = {
      {"a listing's command", {"list", "-t", "2764"}, "was ended with SIGTERM"},
      {"the menu's command, deaf to SIGTERM",
       {"--keys", "keys"},
       "did not end on SIGTERM and was killed with SIGKILL"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    write_file(dir.file("keys"), "h ");
    // The command tells its process group, then takes nothing: the listing waits on it.
    const std::string deaf = c.args.front() == "list" ? "" : "trap '' TERM; ";
    const std::string command = deaf + "echo $$ > group; sleep 60";
    std::vector<std::string> args = c.args;
    args.push_back("--printer");
    args.push_back("|" + command);
    const pid_t pid = start_binary(args, dir.path(), "out");
    for (int tries = 0; tries < 500 && read_file(dir.file("group")).empty(); ++tries) usleep(10000);
    const pid_t group = std::atoi(read_file(dir.file("group")).c_str());
    ASSERT_GT(group, 0) << "the command never started";
    kill(pid, SIGTERM);
    EXPECT_EQ(finish_binary(pid), 128 + SIGTERM);
    EXPECT_TRUE(process_group_gone(group)) << "the command runs on";
    EXPECT_NE(read_file(dir.file("out"))
                  .find("eprom: the printer command \"" + command + "\" " + c.ended +
                        " as the program was stopped"),
              std::string::npos)
        << read_file(dir.file("out"));
  }
}

// All that a FIFO holds, read once its writer has gone.
std::string drain(int fd) {
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::string all;
  char block[65536];
  for (ssize_t n; (n = read(fd, block, sizeof block)) != 0;)
    if (n > 0) all.append(block, static_cast<std::size_t>(n));
  return all;
}

TEST(StopEdges, TheTraceOfARunBrokenOffHoldsTheCardsCleanUp) {
  const struct {
    const char* name;
    int signals;  // a second close after the first (Ctrl-C pressed twice) waits for the clean-up
    bool fifo;    // the trace is a FIFO whose reader is late: the signal breaks off a write
  } cases[] = {
      {"one signal", 1, false},
      {"two signals", 2, false},
      {"one signal while a write to the trace waits", 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    // A plain file stands in for /dev/port: byte N is port N.
    write_file(dir.file("ports"), std::string(0x400, '\xFF'));
    write_file(dir.file("keys"), "s7m ");  // read a 27512 in real time: a few seconds
    int reader = -1;
    if (c.fifo) {
      ASSERT_EQ(mkfifo(dir.file("trace").c_str(), 0600), 0);
      reader = open(dir.file("trace").c_str(), O_RDONLY | O_NONBLOCK);
    }
    const pid_t pid =
        start_binary({"--card", "devport=ports", "--keys", "keys", "--trace", "trace"}, dir.path());
    for (int tries = 0; tries < 500; ++tries) {
      if (c.fifo ? proc_line(pid, "wchan").find("pipe_write") != std::string::npos
                 : read_file(dir.file("trace")).size() >= 100000)
        break;
      usleep(10000);
    }
    for (int i = 0; i < c.signals; ++i) signal_and_wait_taken(pid, SIGTERM);
    const std::string text = c.fifo ? drain(reader) : "";
    if (c.fifo) close(reader);
    EXPECT_EQ(finish_binary(pid), 128 + SIGTERM);
    std::istringstream trace(c.fifo ? text : read_file(dir.file("trace")));
    std::vector<std::string> lines;
    for (std::string line; std::getline(trace, line);) lines.push_back(line);
    ASSERT_GE(lines.size(), 6u);
    const std::vector<std::string> tail(lines.end() - 6, lines.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"OUT 314 00", "OUT 315 40", "OUT 316 00",
                                              "OUT 317 03", "IN 061 FF", "OUT 061 FC"}));
  }
}

}  // namespace
}  // namespace eprom::testing
