// Standard input, output and error as the caller leaves them: closed ones are never taken by
// the program's own files, and output that cannot be written fails the run.

#include <gtest/gtest.h>

#include <string>

#include "host/binary.h"

namespace eprom::testing {
namespace {

TEST(StandardStreams, AClosedStandardDescriptorIsNeverOneOfTheProgramsFiles) {
  const std::string written(0x2000, '\x5A');  // not blank: the verdict and a message are due
  const struct {
    const char* name;
    std::initializer_list<int> closed;
  } cases[] = {
      {"input", {0}},           {"output", {1}}, {"error", {2}}, {"output and error", {1, 2}},
      {"all three", {0, 1, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    write_file(dir.file("cs.bin"), written);
    const pid_t pid =
        start_binary({"blank", "-t", "2764", "--socket", "cs.bin", "--log", "log.jsonl"},
                     dir.path(), "", c.closed);
    EXPECT_EQ(finish_binary(pid), 1) << "not blank";
    EXPECT_EQ(read_file(dir.file("cs.bin")), written) << "the socket file holds the part alone";
    const std::string log = read_file(dir.file("log.jsonl"));
    EXPECT_EQ(log.rfind("{\"sequence\":1,", 0), 0u) << log;
    EXPECT_EQ(log.find('\n'), log.size() - 1) << "one record and nothing else: " << log;
  }
}

TEST(StandardStreams, AFailedWriteOnStandardOutputFailsTheRunWithAMessage) {
  ScratchDir dir;
  write_file(dir.file("x.bin"), std::string(0x800, '\x11'));
  write_file(dir.file("zeros.bin"), std::string(0x2000, '\0'));
  const struct {
    const char* args;
    int status;
  } cases[] = {
      {"checksum x.bin", 2},
      {"blank -t 2764", 2},
      {"blank -t 2764 --json", 2},
      {"--help", 2},
      {"program -t 2764 --socket zeros.bin x.bin", 1},  // needs erasing: that status stands
  };
  // Standard output to a full disk, the messages caught in a file first.
  const char* to_full = " </dev/null >/dev/full 2>err; s=$?; cat err; exit $s";
  for (const auto& c : cases) {
    const BinaryRun run = run_binary(std::string(c.args) + to_full, dir.path());
    EXPECT_EQ(run.status, c.status) << c.args << ": " << run.out;
    EXPECT_NE(run.out.find("eprom: write error on standard output: No space left on device"),
              std::string::npos)
        << c.args << ": " << run.out;
  }
  const BinaryRun quiet = run_binary(std::string("blank -t 2764 -q") + to_full, dir.path());
  EXPECT_EQ(quiet.status, 0) << "nothing to write, nothing lost: " << quiet.out;
}

}  // namespace
}  // namespace eprom::testing
