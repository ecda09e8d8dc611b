// Image files through the commands as a user runs them: the format a read writes, what is
// refused before the card is touched, and the memory a long file takes to read.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "host/binary.h"
#include "images/records.h"

namespace eprom::testing {
namespace {

std::string some_code(uint32_t size) {
  std::string s(size, '\0');
  for (uint32_t i = 0; i < size; ++i) s[i] = static_cast<char>(i * 7 + (i >> 8));
  return s;
}

// The first line of `text` that holds data: a HEX data record or an S1-S3 record.
std::string first_data_line(const std::string& text) {
  for (std::size_t at = 0; at < text.size(); at = text.find('\n', at) + 1) {
    const std::string line = text.substr(at, text.find('\n', at) - at);
    if (line.rfind(":10", 0) == 0 || line.rfind("S1", 0) == 0 || line.rfind("S2", 0) == 0 ||
        line.rfind("S3", 0) == 0)
      return line;
  }
  return "";
}

TEST(ImageCommands, ReadWritesTheFormatItsNameOrFormatAsks) {
  const struct {
    const char* args;  // after "read -t 2764 --socket socket.bin"
    const char* file;
    const char* starts;  // the first data record's start; empty: a raw copy of the part
  } cases[] = {
      {"out.ihex", "out.ihex", ":10000000"},
      {"out.ihx", "out.ihx", ":10000000"},
      {"out.s19", "out.s19", "S1130000"},
      {"out.s28", "out.s28", "S214000000"},
      {"out.s37", "out.s37", "S31500000000"},
      {"out.srec", "out.srec", "S1130000"},
      {"--offset 0xF0000 out.mot", "out.mot", "S2140F0000"},
      {"--format s37 out.bin", "out.bin", "S31500000000"},
      {"--format srec --offset 0xFFFF0000 out.img", "out.img", "S315FFFF0000"},
      {"--format raw out.hex", "out.hex", ""},
      {"--format ihex --offset 0xE000 out", "out", ":10E00000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    ScratchDir dir;
    const std::string code = some_code(0x2000);
    write_file(dir.file("socket.bin"), code);
    const std::string card = " -t 2764 --socket socket.bin";
    const BinaryRun read = run_binary(std::string("read -q ") + c.args + card, dir.path());
    ASSERT_EQ(read.status, 0) << read.out;
    const std::string written = read_file(dir.file(c.file));
    if (*c.starts == '\0') {
      EXPECT_TRUE(written == code);
      continue;
    }
    EXPECT_EQ(first_data_line(written).rfind(c.starts, 0), 0u) << first_data_line(written);
    // And the verify of the same file, with the same options, agrees with the part.
    const BinaryRun back = run_binary(std::string("verify ") + c.args + card, dir.path());
    EXPECT_EQ(back.status, 0) << back.out;
  }
}

// Refused with status 2 and the reason before the card is touched: the socket file keeps
// what it held.
TEST(ImageCommands, RefusedBeforeTheCardIsTouched) {
  std::string wraps =
      intel_record(0x04, 0, {0, 0}) +
      intel_record(0x00, 0xFFF8, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}) +
      intel_end();
  const struct {
    const char* args;  // after "eprom", on a 27512 in the socket
    std::string image;
    const char* says;
  } cases[] = {
      {"read -t 27512 --offset 0x100 out.bin", "",
       "--offset goes with HEX and S-record files; a raw image has no addresses"},
      {"read -t 27512 --offset 0x8000 out.s19", "",
       "--offset 0x00008000 puts the end of the 27512 at 0x17FFF, past 0xFFFF"},
      {"read -t 27512 --format s28 --offset 0xFFFF0000 out", "", "past 0xFFFFFF,"},
      {"verify -t 27512 --offset 0x100 image.bin", "code",
       "image.bin: --offset goes with HEX and S-record files"},
      {"program -t 27512 image.hex", wraps,
       "image.hex:2: data at 0x10000 lies outside the 27512 (0x0000-0xFFFF)"},
      {"program -t 27512 image.s19", "binary\x01\x02",
       "image.s19:1: neither an Intel HEX record nor an S-record"},
      {"read -t 27512 --format elf out.bin", "", "--format takes raw, ihex, srec, s19, s28 or s37"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    ScratchDir dir;
    const std::string erased(0x10000, '\xFF');
    write_file(dir.file("socket.bin"), erased);
    for (const char* name : {"image.bin", "image.hex", "image.s19"})
      write_file(dir.file(name), c.image);
    const BinaryRun run = run_binary(std::string(c.args) + " --socket socket.bin", dir.path());
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.out.find(c.says), std::string::npos) << run.out;
    EXPECT_TRUE(read_file(dir.file("socket.bin")) == erased);
  }
}

// The most memory (kilobytes) the program takes for `eprom ARGS`, and its exit status.
long peak_kilobytes(const std::string& dir, const std::string& args, int& status) {
  const pid_t child = fork();
  if (child == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    execl("/bin/sh", "sh", "-c",
          ("exec '" + std::string(EPROM_BINARY) + "' " + args + " >/dev/null 2>&1 </dev/null")
              .c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  int raw = 0;
  struct rusage usage {};
  wait4(child, &raw, 0, &usage);
  status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return usage.ru_maxrss;
}

// A file read a piece at a time: 15 MB of empty lines between the records take no more memory
// than the records alone (the whole file split into lines took 686 MB).
TEST(ImageCommands, ALongFileIsReadInBoundedMemory) {
  ScratchDir dir;
  const std::string data = intel_record(0x00, 0x10, {1, 2, 3});
  write_file(dir.file("short.hex"), data + intel_end());
  write_file(dir.file("long.hex"), data + std::string(15u << 20, '\n') + intel_end());
  int status = -1;
  const long base = peak_kilobytes(dir.path(), "checksum short.hex", status);
  ASSERT_EQ(status, 0);
  const long long_file = peak_kilobytes(dir.path(), "checksum long.hex", status);
  ASSERT_EQ(status, 0);
  EXPECT_LT(long_file - base, 4 * 1024) << "kilobytes more for the long file";
}

}  // namespace
}  // namespace eprom::testing
