// Standard input, standard output, descriptors, pipes, FIFOs and devices as a command's image.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "commands/shell_line.h"

namespace eprom::testing {
namespace {

// Runs shell lines that hand eprom a descriptor, pipe, FIFO or device where a file name usually
// goes, then checks the line's status, standard error and the file left behind. A table covers
// single lines; two further tests look at what belongs on standard output and what on standard
// error, and at whether a redirected file survives as the same file. This helper makes the part's
// contents: with 7 as multiplier and 3 as start, byte 0 is 0x03 and byte 16 is 0x72 (115 ^ 1).
std::string some_code(uint32_t size) {
  std::string s(size, '\0');
  for (uint32_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 7 + 3) ^ (i >> 4));
  return s;
}

// Returns 0 when the path cannot be looked up, which lets the tests use it both to tell whether a
// file was replaced and to show that none was created.
ino_t inode_of(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// An empty err matches whatever was printed, because searching for an empty string succeeds at
// position 0.
struct StreamCase {
  const char* name;
  std::string line;  // with socket.bin holding the part and image.bin the same code
  int status;
  const char* file;      // what the line left in this file ...
  std::string contents;  // ... (empty: not looked at)
  const char* err;       // on standard error
};

TEST(CommandStreams, NamesOfDescriptorsAreWrittenAndReadThrough) {
  const std::string code = some_code(0x2000);
  const std::string card = " -t 2764 --socket socket.bin";
  // In the FIFO row the reader starts in the background first, since opening a FIFO for writing
  // waits for a reader; timeout bounds a reader that never gets a writer. The row whose reader has
  // gone uses a 27512: 4096 HEX lines of 44 characters make about 180 KB, more than a Linux pipe's
  // usual 64 KB buffer, so the write cannot slip through before the reader exits. It expects 2
  // although true succeeds, so run_line has to report a failure from inside a pipeline.
  const std::vector<StreamCase> cases = {
      {"read to -", "eprom read" + card + " - > out.bin", 0, "out.bin", code, "read 2764: "},
      {"read to /dev/stdout", "eprom read" + card + " /dev/stdout > out.bin", 0, "out.bin", code,
       "read 2764: "},
      {"appended where the shell's descriptor stands",
       "printf head > out.bin; eprom read" + card + " /dev/stdout >> out.bin", 0, "out.bin",
       "head" + code, ""},
      {"another descriptor", "eprom read" + card + " /dev/fd/3 3> out.bin", 0, "out.bin", code, ""},
      {"through a pipe", "eprom read" + card + " --format ihex - | cat > out.hex", 0, "out.hex", "",
       "read 2764: "},
      {"into a FIFO", "mkfifo f; timeout 20 cat f > got & eprom read" + card + " f; wait", 0, "got",
       code, ""},
      {"to a device", "eprom read" + card + " /dev/null", 0, "", "", ""},
      {"verify from -", "eprom verify" + card + " - < image.bin", 0, "", "", ""},
      {"program from -", "rm socket.bin; eprom program" + card + " - < image.bin", 0, "socket.bin",
       code, ""},
      {"checksum from a pipe", "cat image.bin | eprom checksum -", 0, "", "", ""},
      {"a descriptor not open", "eprom read" + card + " /dev/fd/7", 2, "", "",
       "descriptor 7 is not open"},
      {"a descriptor open for reading", "eprom read" + card + " /dev/fd/3 3< image.bin", 2, "", "",
       "open for reading only"},
      {"a full device", "eprom read" + card + " /dev/full", 2, "", "",
       "\"/dev/full\" could not be written: No space left on device"},
      {"standard output full", "eprom read" + card + " - > /dev/full", 2, "", "",
       "standard output could not be written: No space left on device"},
      {"a pipe whose reader has gone",
       "rm socket.bin; eprom read -t 27512 --socket socket.bin --format ihex - | true", 2, "", "",
       "standard output could not be written: Broken pipe"},
      {"standard output is the socket file", "eprom read" + card + " - >> socket.bin", 2, "", "",
       "is the same file as the socket file"},
      {"the printer is the socket file", "eprom list" + card + " --printer - >> socket.bin", 2, "",
       "", "is the same file as the socket file"},
      {"MC68701 takes its answers from standard input", "eprom program -t MC68701 - < image.bin", 2,
       "", "", "standard input must be a terminal"},
  };
  for (const StreamCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    // Part and image hold the same bytes, so the verify rows succeed; rows that need an empty
    // socket remove socket.bin in their own line.
    write_file(dir.file("socket.bin"), code);
    write_file(dir.file("image.bin"), code);
    const ShellRun run = run_line(c.line, dir.path());
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_NE(unwrapped(run.err).find(c.err), std::string::npos) << run.err;
    if (!c.contents.empty()) {
      EXPECT_TRUE(read_file(dir.file(c.file)) == c.contents);
    }
    EXPECT_EQ(inode_of(dir.file("-")), 0u) << "no file named -";
  }
}

// The shell's file stays the file its descriptor is on: nothing is renamed over it.
TEST(CommandStreams, ARedirectedStandardOutputKeepsItsFile) {
  ScratchDir dir;
  write_file(dir.file("socket.bin"), some_code(0x2000));
  // The shell's > empties this file but keeps its inode. Writing a temporary file and renaming it
  // over the name would change the inode.
  write_file(dir.file("out.bin"), "old");
  const ino_t before = inode_of(dir.file("out.bin"));
  // The first command's standard output goes to the file, so run.out holds just what the second
  // one wrote.
  const ShellRun run = run_line(
      "eprom read -t 2764 --socket socket.bin /dev/stdout > out.bin; "
      "eprom read -q -t 2764 --socket socket.bin --format ihex -",
      dir.path());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(inode_of(dir.file("out.bin")), before);
  EXPECT_TRUE(read_file(dir.file("out.bin")) == some_code(0x2000));
  EXPECT_EQ(run.out.rfind(":10000000", 0), 0u) << "HEX to standard output, nothing else";
  EXPECT_EQ(run.out.find("read 2764"), std::string::npos);
}

// The listing to standard output; the verdict goes to standard error beside it.
TEST(CommandStreams, TheListingGoesToStandardOutput) {
  ScratchDir dir;
  write_file(dir.file("socket.bin"), some_code(0x2000));
  const ShellRun run = run_line("eprom list -t 2764 --socket socket.bin --printer -", dir.path());
  EXPECT_EQ(run.status, 0) << run.err;
  // A line of the listing covers 16 cells, so 1FF0 heads the last line of a 2764 and shows that
  // the listing ran to its end.
  EXPECT_NE(run.out.find("1FF0"), std::string::npos) << run.out.substr(0, 400);
  EXPECT_EQ(run.out.find("to the printer: ok"), std::string::npos);
  EXPECT_NE(run.err.find("to the printer: ok"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace eprom::testing
