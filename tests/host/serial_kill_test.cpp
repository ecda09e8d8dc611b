// A run killed at any moment leaves a serial file that never gives out a spent serial again.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "host/binary.h"

namespace eprom::testing {
namespace {

constexpr uint32_t kField = 0x80;  // --serial 0x80:4:1:ascii
constexpr uint32_t kFieldBytes = 4;

pid_t start_series(const ScratchDir& dir, const std::string& parts, const char* how_many) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  if (chdir(dir.path().c_str()) != 0) _exit(126);
  const int in = open("input", O_RDONLY);
  const int out = open("/dev/null", O_WRONLY);
  dup2(in, 0);
  dup2(out, 1);
  dup2(out, 2);
  close_range(3, ~0U, 0);
  unsetenv("SUDO_UID");
  unsetenv("SUDO_GID");
  const std::string socket = parts + "/%d.bin";
  const std::vector<std::string> args = {
      EPROM_BINARY, "program", "-t",       "2764",           "image.bin",     how_many,
      "--socket",   socket,    "--serial", "0x80:4:1:ascii", "--serial-file", "next.txt"};
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execv(EPROM_BINARY, argv.data());
  _exit(127);
}

// The serials the parts of a run in `parts` hold, each checked against the file's next one
// and against those of the runs before.
void check_parts(const ScratchDir& dir, const std::string& parts, uint64_t next,
                 std::set<uint64_t>& carried) {
  for (uint32_t part = 1;; ++part) {
    const std::string socket = read_file(dir.file(parts + "/" + std::to_string(part) + ".bin"));
    if (socket.empty()) break;
    const std::string field = socket.substr(kField, kFieldBytes);
    if (field == std::string(kFieldBytes, '\xFF')) continue;  // killed before its pulses
    ASSERT_EQ(field.find_first_not_of("0123456789"), std::string::npos)
        << "part " << part << " holds a whole serial or none";
    const uint64_t serial = std::stoull(field);
    EXPECT_LT(serial, next) << "the file would give out serial " << serial << " again";
    EXPECT_TRUE(carried.insert(serial).second) << "serial " << serial << " in two parts";
  }
}

TEST(SerialFile, KilledRunsNeverGiveASpentSerialAgain) {
  ScratchDir dir;
  write_file(dir.file("image.bin"), std::string(0x100, '\x5A'));
  write_file(dir.file("input"), std::string(200, '\n'));
  std::mt19937 random(20261225);
  std::set<uint64_t> carried;  // serials some part holds, of every run so far
  for (int run = 0; run < 12; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    const std::string parts = "parts" + std::to_string(run);
    ASSERT_EQ(std::system(("mkdir '" + dir.file(parts) + "'").c_str()), 0);
    const pid_t pid = start_series(dir, parts, "--repeat");
    ASSERT_GT(pid, 0);
    usleep(std::uniform_int_distribution<useconds_t>(0, 150000)(random));
    kill(pid, SIGKILL);
    int raw = 0;
    ASSERT_EQ(waitpid(pid, &raw, 0), pid);

    const std::string text = read_file(dir.file("next.txt"));
    if (text.empty()) {
      // Killed before the file was made: no serial was given out either.
      EXPECT_TRUE(carried.empty());
      continue;
    }
    ASSERT_EQ(text.back(), '\n') << text;
    check_parts(dir, parts, std::stoull(text), carried);
  }
  // A run to its end after them all: its two parts carry serials none of them gave out.
  const std::size_t before = carried.size();
  ASSERT_EQ(std::system(("mkdir '" + dir.file("last") + "'").c_str()), 0);
  ASSERT_EQ(finish_binary(start_series(dir, "last", "--count=2")), 0);
  check_parts(dir, "last", std::stoull(read_file(dir.file("next.txt"))), carried);
  EXPECT_EQ(carried.size(), before + 2);
}

}  // namespace
}  // namespace eprom::testing
