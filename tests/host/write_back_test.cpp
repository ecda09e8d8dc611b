// The simulated part lives in its socket file: a write-back that fails loses what the run did
// to the part, and the run must say so instead of "ok".

#include <gtest/gtest.h>

#include <string>

#include "host/binary.h"

namespace eprom::testing {
namespace {

std::string code(std::size_t size) {
  std::string s(size, '\0');
  for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>(i * 13 ^ (i >> 7));
  return s;
}

TEST(WriteBack, AFailedWriteBackFailsTheCommandAndEndsTheMenu) {
  const std::string erased(0x10000, '\xFF');
  const struct {
    const char* name;
    const char* args;  // run under a 32 KB file-size limit
    bool json = false;
  } cases[] = {
      {"program", "program -t 27512 --socket sock.bin img.bin"},
      {"program quietly", "program -t 27512 --socket sock.bin img.bin -q"},
      {"program's records", "program -t 27512 --socket sock.bin img.bin --json", true},
      {"the menu", "--chip 27512 --socket sock.bin --keys keys --screen screen"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    write_file(dir.file("sock.bin"), erased);
    write_file(dir.file("img.bin"), code(0x10000));
    write_file(dir.file("keys"), "s7kimg.bin<Enter> <Enter> q");  // load, program, quit
    const BinaryRun run = run_binary(std::string(c.args) + "; echo \"status $?\"", dir.path(),
                                     "ulimit -f 32; exec 2>&1; ");
    // A command's verdict breaks the line to fit 80 columns; the menu's message is one line.
    const std::size_t told =
        run.out.find("eprom: cannot write the socket file \"sock.bin\": File too large;");
    EXPECT_NE(told, std::string::npos) << run.out;
    EXPECT_NE(run.out.find("what the part now holds is lost\n", told), std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find("status 2\n"), run.out.size() - 9) << run.out;
    EXPECT_EQ(run.out.find(": ok"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("eprom: cannot write the socket file"),
              run.out.rfind("eprom: cannot write the socket file"))
        << "told once: " << run.out;
    // The records tell what the card did; a line after them tells that it was lost.
    EXPECT_EQ(
        run.out.find(R"({"operation":"write-back","outcome":"failed","reason":"cannot )"
                     R"(write the socket file \"sock.bin\": File too large)") != std::string::npos,
        c.json)
        << run.out;
    EXPECT_EQ(read_file(dir.file("sock.bin")), erased) << "the old part is still whole";
  }
}

}  // namespace
}  // namespace eprom::testing
