// A run whose outputs are the same file as an input, or as each other, is refused at start,
// before the card is driven and before any output is opened.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "host/binary.h"

namespace eprom::testing {
namespace {

// Runs the eprom program on command lines whose files clash or cannot serve, and checks that it
// stops with status 2 and a message saying which file and why. The two refusal tests are tables:
// each row gets a fresh scratch folder, one run there, and then a comparison of the inputs with
// what was put in, so a refusal that came after a write would show. The last test holds the other
// side, pairings the program must accept. old_part() supplies the contents both for the setup and
// for those comparisons.
std::string old_part() {
  std::string s(0x2000, '\0');
  // Seven is odd, so each 256-byte stretch goes through all 256 values: byte 1 is 0x07, and byte
  // 37 is 259, which wraps to 0x03. The part is therefore not blank, and a truncated or zeroed
  // file cannot compare equal.
  for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<char>(i * 7);
  return s;
}

TEST(SharedFiles, AnOutputThatIsAnInputOrAnotherOutputIsRefusedBeforeTheCard) {
  struct Case {
    const char* args;  // with s.bin the socket (a 2764's contents), img.bin an image
    const char* says;
  };
  // A message quotes a path as it was typed, even where it had to be resolved to find the clash.
  // The picture rows go by the shape of the name: a blank run is refused a name ending in
  // 002-read.png too, though the directory m does not exist yet.
  const Case cases[] = {
      {"read -t 2764 --socket s.bin s.bin",
       "the image \"s.bin\" is the same file as the socket file \"s.bin\""},
      {"read -t 2764 --socket s.bin link.bin",
       "the image \"link.bin\" is the same file as the socket file \"s.bin\""},
      {"read -t 2764 --socket s.bin ./sub/../s.bin",
       "the image \"./sub/../s.bin\" is the same file as the socket file \"s.bin\""},
      {"blank -t 2764 --socket s.bin --log s.bin",
       "the log file \"s.bin\" is the same file as the socket file \"s.bin\""},
      {"blank -t 2764 --socket s.bin --trace hard.bin",
       "the trace file \"hard.bin\" is the same file as the socket file \"s.bin\""},
      {"verify -t 2764 --socket s.bin --trace img.bin img.bin",
       "the image \"img.bin\" is the same file as the trace file \"img.bin\""},
      {"list -t 2764 --socket s.bin --printer s.bin",
       "the printer file \"s.bin\" is the same file as the socket file \"s.bin\""},
      {"read -t 2764 --socket s.bin --log new.txt new.txt",
       "the image \"new.txt\" is the same file as the log file \"new.txt\""},
      {"blank -t 2764 --socket s.bin --trace new.txt --log ./new.txt",
       "the log file \"./new.txt\" is the same file as the trace file \"new.txt\""},
      {"blank -t 2764 --socket s.bin --map m --log m/001-blank-check.png",
       "the log file \"m/001-blank-check.png\" is a picture the map directory \"m\" is to get"},
      {"blank -t 2764 --socket s.bin --map m --trace "
       "./m/20270102T121744Z-8951-137e738a-002-read.png",
       "the trace file \"./m/20270102T121744Z-8951-137e738a-002-read.png\" is a picture the map "
       "directory \"m\" is to get"},
      {"read -t 2764 --socket s.bin --map new.txt new.txt",
       "the image \"new.txt\" is the map directory"},
      {"blank -t 2764 --socket s.bin --map sub --trace sub/.",
       "the trace file \"sub/.\" is the map directory"},
      {"--socket s.bin --keys keys --screen keys",
       "the screen file \"keys\" is the same file as the key script \"keys\""},
      {"--socket s.bin --keys keys --fixture s.bin",
       "the fixture file \"s.bin\" is the same file as the socket file \"s.bin\""},
      {"--socket s.bin --keys keys --printer trace.txt --trace trace.txt",
       "the printer file \"trace.txt\" is the same file as the trace file \"trace.txt\""},
      {"program -t 2764 --socket s.bin --serial 0:2:1 --serial-file s.bin img.bin",
       "the serial file \"s.bin\" is the same file as the socket file \"s.bin\""},
      {"program -t 2764 --socket s.bin --serial 0:2:1 --serial-file new.txt --log new.txt img.bin",
       "the serial file \"new.txt\" is the same file as the log file \"new.txt\""},
      {"read -t 2764 --socket s.bin ''", "the image has an empty name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    ScratchDir dir;
    write_file(dir.file("s.bin"), old_part());
    write_file(dir.file("img.bin"), old_part());
    write_file(dir.file("keys"), "s1b q");
    ASSERT_EQ(symlink("s.bin", dir.file("link.bin").c_str()), 0);
    // A hard link has no target to resolve; hard.bin and s.bin share only the inode, so comparing
    // resolved names would miss this pair.
    ASSERT_EQ(link(dir.file("s.bin").c_str(), dir.file("hard.bin").c_str()), 0);
    ASSERT_EQ(mkdir(dir.file("sub").c_str(), 0755), 0);
    const BinaryRun run = run_binary(c.args, dir.path());
    EXPECT_EQ(run.status, 2) << run.out;
    EXPECT_EQ(run.out, std::string("eprom: ") + c.says + "\n");
    EXPECT_EQ(read_file(dir.file("s.bin")), old_part()) << "the part is untouched";
    EXPECT_EQ(read_file(dir.file("img.bin")), old_part());
    EXPECT_EQ(read_file(dir.file("keys")), "s1b q");
    // The setup never makes new.txt, so the rows that name it twice need the clash found between
    // names with no file behind them yet.
    EXPECT_FALSE(std::filesystem::exists(dir.file("new.txt"))) << "no output was opened";
    EXPECT_FALSE(std::filesystem::exists(dir.file("trace.txt")));
  }
}

// Names that stand for a descriptor are the file behind it; a file that is read back or
// replaced cannot be a stream; every command's files are checked, convert's and report's too.
TEST(SharedFiles, StreamsAndEveryCommandsFilesAreCheckedBeforeAnythingIsWritten) {
  struct Case {
    const char* args;
    const char* input;  // standard input, in the scratch folder
    const char* says;
  };
  // Some messages here are only the start of what is printed. One file as both image and socket is
  // refused under program, which changes the part the socket file holds; the last test shows
  // verify accepting that pairing.
  const Case cases[] = {
      {"report - --chart r.log", "r.log",
       "the chart \"r.log\" is the same file as the job log \"-\" (standard input)"},
      {"report /dev/stdin --chart r.log", "r.log",
       "the chart \"r.log\" is the same file as the job log \"/dev/stdin\" (standard input)"},
      // Standard output is the test's pipe: a read of it would never end.
      {"read -t 2764 --split 2:1 --socket s.bin --into /dev/stdout", "/dev/null",
       "the board's image \"/dev/stdout\" is standard output; it is read back and replaced in "
       "place: name a regular file"},
      {"read -t 2764 --split 2:1 --socket s.bin --into -", "/dev/null",
       "the board's image \"-\" is standard output"},
      {"read -t 2764 --socket s.bin --into fifo", "/dev/null",
       "the board's image \"fifo\" is a pipe"},
      {"program -t 2764 --socket fifo img.bin", "/dev/null", "the socket file \"fifo\" is a pipe"},
      {"program -t 2764 --socket s.bin --serial 0:2:1 --serial-file /dev/fd/0 img.bin", "keys",
       "the serial file \"/dev/fd/0\" is standard input"},
      {"program -t 2764 --socket img.bin img.bin --serial 0x1FF0:4:7", "/dev/null",
       "the image \"img.bin\" is the same file as the socket file \"img.bin\""},
      {"program -t 2764 --socket s.bin hard.bin", "/dev/null",
       "the image \"hard.bin\" is the same file as the socket file \"s.bin\""},
      {"read -t 2764 --socket s.bin - --log /dev/stdout", "/dev/null",
       "the image \"-\" (standard output) is the same file as the log file \"/dev/stdout\" "
       "(standard output)"},
      {"convert code.hex code.hex", "/dev/null",
       "OUT \"code.hex\" is the same file as the image \"code.hex\""},
      {"convert - code.hex", "code.hex",
       "OUT \"code.hex\" is the same file as the image \"-\" (standard input)"},
      {"convert missing.bin ''", "/dev/null", "OUT has an empty name"},
      {"report '' r.log", "/dev/null", "the job log has an empty name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    ScratchDir dir;
    write_file(dir.file("s.bin"), old_part());
    write_file(dir.file("img.bin"), old_part());
    write_file(dir.file("keys"), "s1b q");
    write_file(dir.file("r.log"), "{}\n");
    // The Intel HEX end record alone: no data bytes, address 0000, type 01, and checksum FF, which
    // brings the sum to 0x100.
    write_file(dir.file("code.hex"), ":00000001FF\n");
    ASSERT_EQ(link(dir.file("s.bin").c_str(), dir.file("hard.bin").c_str()), 0);
    // An ordinary open of a FIFO waits for the other end, and nobody opens one here, so the
    // program has to refuse it by its kind first.
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
    // timeout ends a run that hangs on a stream after 10 seconds with status 124, which fails the
    // check for 2 instead of stalling the suite.
    const BinaryRun run = run_binary(c.args, dir.path(), "timeout 10 ", c.input);
    EXPECT_EQ(run.status, 2) << run.out;
    // rfind with position 0 can match only at the very start, so this is a prefix test; the count
    // of line ends below then rules out further lines.
    EXPECT_EQ(run.out.rfind(std::string("eprom: ") + c.says, 0), 0U) << run.out;
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << "one line: " << run.out;
    EXPECT_EQ(read_file(dir.file("s.bin")), old_part()) << "the part is untouched";
    EXPECT_EQ(read_file(dir.file("img.bin")), old_part());
    EXPECT_EQ(read_file(dir.file("r.log")), "{}\n");
    EXPECT_EQ(read_file(dir.file("code.hex")), ":00000001FF\n");
    EXPECT_FALSE(std::filesystem::exists(dir.file("-"))) << "a file named \"-\"";
  }
}

TEST(SharedFiles, DistinctFilesAndDevicesWrittenTwiceAreAccepted) {
  ScratchDir dir;
  write_file(dir.file("s.bin"), old_part());
  // A device may be written under two options, a log may lie in the map directory when its name is
  // not a picture's, and verify may take the socket file as its image.
  for (const char* args : {"blank -t 2764 --socket s.bin --trace /dev/null --log /dev/null",
                           "read -t 2764 --socket s.bin --map m --log m/log.txt out.bin",
                           "verify -t 2764 --socket s.bin --trace t.txt --log l.txt s.bin"}) {
    const BinaryRun run = run_binary(args, dir.path());
    // Only the blank command starts with b; old_part() is not blank, so its verdict is 1, while
    // read and verify succeed with 0.
    EXPECT_EQ(run.status, args[0] == 'b' ? 1 : 0) << args << ": " << run.out;
    EXPECT_EQ(run.out.find("same file"), std::string::npos) << run.out;
  }
}

}  // namespace
}  // namespace eprom::testing
