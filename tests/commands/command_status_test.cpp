// The commands as a user runs them: exit statuses, verdicts, files round the card and back.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/binary.h"

namespace eprom::testing {
namespace {

// Runs the eprom program against a simulated part in scratch folders and checks what a user would
// see: exit status, messages and the files left behind. Exit status 0 goes with success, 1 with a
// job that ran and came out badly, 2 with a request refused. The part lives in socket.bin between
// runs, so a test sets a starting state by writing or removing that file and reads the result from
// it. The trace file records port traffic, and shows whether the card was driven. The two helpers
// build part contents: cells at 0xFF, as after erasing, or a fixed byte pattern.
std::string erased(uint32_t size) { return std::string(size, '\xFF'); }

// The multiplier 13 is odd, so the product alone goes through all 256 byte values, and i >> 5 then
// makes each 256-byte page of a 2764 different from the others. With seed 0, byte 0 is 0x00, byte
// 1 is 0x0D and byte 32 is 0xA1 (416 ^ 1 = 0x1A1, cut to 8 bits). A byte that lands in the wrong
// page therefore shows up.
std::string some_code(uint32_t size, uint32_t seed = 0) {
  std::string s(size, '\0');
  for (uint32_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 13 + seed) ^ (i >> 5));
  return s;
}

// One run and its outcome. Both status and says must match, so a command that fails for a
// different reason than the row intends is caught even when the status agrees.
struct StatusCase {
  const char* name;
  std::string socket;  // the simulated 2764's contents
  std::string args;    // after "eprom", with image.bin holding `image`
  std::string image;
  int status;
  const char* says;  // on standard output or error
};

TEST(CommandStatus, EveryOutcomeHasItsStatus) {
  const std::string code = some_code(0x2000);
  std::string one_bit_off = code;
  // Flipping bit 4 turns 0xCE at 0x123 into 0xDE, which gives exactly the one differing cell that
  // the mismatch row expects.
  one_bit_off[0x123] = static_cast<char>(one_bit_off[0x123] ^ 0x10);
  std::string zeros(0x2000, '\0');
  // Several rows sit just beyond a limit. The malformed record sums to 0x1E, so its checksum would
  // have to be E2 and not E3. The record at 0x2000 has a correct checksum but addresses the first
  // cell past 0x1FFF. With offset 0xFFFFF000 the last cell would get address 0x100000FFF, past 32
  // bits. The dead cell at 0x0010 is due to receive 0xD0, so programming has to touch it.
  const std::vector<StatusCase> cases = {
      {"read", some_code(0x2000), "read -t 2764 out.bin", "", 0, "read 2764: 0x0000-0x1FFF"},
      {"verify good", code, "verify -t 2764 image.bin", code, 0, ": ok"},
      {"verify mismatch", code, "verify -t 2764 image.bin", one_bit_off, 1, "1 cell differs"},
      {"not blank", code, "blank -t 2764", "", 1, "not blank"},
      {"one cell needs erasing", std::string(1, '\0') + erased(0x1FFF), "blank -t 2764", "", 1,
       "needs erasing: 1 cell needs a bit turned from 0 to 1"},
      {"blank", erased(0x2000), "blank -t 2764", "", 0, "blank 2764: 0x0000-0x1FFF"},
      {"programmed", erased(0x2000), "program -t 2764 image.bin", code, 0, "verify 2764"},
      {"needs erasing", zeros, "program -t 2764 image.bin", code, 1, "needs erasing"},
      {"programming failure", erased(0x2000), "program -t 2764 --chip 2764,dead=0x0010 image.bin",
       code, 1, "programming failed at 0x0010"},
      {"printer not on line", code, "list -t 2764 --printer no/such/dir/p.txt", "", 1,
       "printer not on line"},
      {"listed", code, "list -t 2764 --printer p.txt", "", 0, "to the printer: ok"},
      {"unknown type", "", "read -t 2765 out.bin", "", 2, "unknown type \"2765\""},
      {"MC68701 outside program", "", "read -t MC68701 out.bin", "", 2, "only \"program\""},
      {"missing image", "", "verify -t 2764 nothing.bin", "", 2, "cannot read the image"},
      {"malformed HEX", "", "verify -t 2764 image.bin", ":0400100001020304E3\n:00000001FF\n", 2,
       "image.bin:1: checksum error"},
      {"image larger than part", "", "program -t 2764 image.bin", some_code(0x2001), 2,
       "do not fit the 2764"},
      {"data outside the part", "", "program -t 2764 image.bin", ":0120000000DF\n:00000001FF\n", 2,
       "data at 0x2000 lies outside the 2764"},
      {"output cannot be written", "", "read -t 2764 no/such/dir/out.bin", "", 2, "cannot write"},
      {"HEX past 4 GB", "", "read -t 2764 --offset 0xFFFFF000 out.hex", "", 2, "past 0xFFFFFFFF"},
      {"flag with a value", "", "blank -t 2764 --realtime=no", "", 2, "takes no value"},
      {"MC68701 without a terminal", "", "program -t MC68701 image.bin", code, 2,
       "standard input must be a terminal"},
  };
  for (const StatusCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each row keeps the socket, trace and output of one run from reaching the
    // next.
    ScratchDir dir;
    const BinaryRun run = run_with_files(dir, c.args + " --socket socket.bin --trace trace",
                                         {{"socket.bin", c.socket}, {"image.bin", c.image}});
    EXPECT_EQ(run.status, c.status) << run.out;
    EXPECT_NE(run.out.find(c.says), std::string::npos) << run.out;
    // Status 2 promises that the request was refused before any port was touched, so its trace has
    // to be empty. A new row with status 2 is held to this as well.
    if (c.status == 2) {
      EXPECT_EQ(read_file(dir.file("trace")), "") << "the card is untouched";
    }
    // The name is wrapped in std::string because comparing two char pointers would compare
    // addresses. This row may read the card to find the cells that need erasing, so its trace is
    // searched for one access and not required to be empty.
    if (std::string(c.name) == "needs erasing") {
      EXPECT_EQ(read_file(dir.file("trace")).find("OUT 317 06"), std::string::npos)
          << "no program pulse";
    }
  }
}

TEST(CommandStatus, APrinterCommandThatFailsIsToldOnceWithHowItEnded) {
  // The first command exits without reading its input, the second takes the whole listing and then
  // fails. The single quotes are for the shell, which would otherwise treat the bar as a pipe of
  // its own.
  const struct {
    const char* printer;
    const char* says;
  } cases[] = {
      {"'|exit 3'", "printer not on line: |exit 3: exited with status 3"},
      {"'|cat >/dev/null; exit 3'", "exited with status 3 after the listing had gone to it"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.printer);
    ScratchDir dir;
    const BinaryRun run =
        run_binary(std::string("list -t 2764 --printer ") + c.printer, dir.path());
    EXPECT_EQ(run.status, 1) << run.out;
    const std::string text = unwrapped(run.out);
    EXPECT_NE(text.find(c.says), std::string::npos) << run.out;
    // The first and last occurrence coincide when the phrase stands there once. They would also
    // coincide if it were missing, but the check above excludes that, since both expected texts
    // contain the phrase.
    EXPECT_EQ(text.find("exited with status 3"), text.rfind("exited with status 3")) << run.out;
  }
}

TEST(CommandStatus, QuietPrintsOnlyErrorsAndJsonPrintsTheRecords) {
  ScratchDir dir;
  write_file(dir.file("socket.bin"), some_code(0x2000));
  EXPECT_EQ(run_binary("read -q -t 2764 out.bin --socket socket.bin", dir.path()).out, "");
  // The pattern is not blank, so the check ends with 1 and has mismatches to record.
  const BinaryRun json = run_binary("blank --json -t 2764 --socket socket.bin", dir.path());
  EXPECT_EQ(json.status, 1);
  // rfind with position 0 can match at index 0 and nowhere else, so this asks whether the output
  // starts with a brace. The same form serves as a prefix test further down.
  EXPECT_EQ(json.out.rfind("{", 0), 0u) << json.out;
  EXPECT_NE(json.out.find("\"mismatch\""), std::string::npos) << json.out;
}

// What srec_cat and objcopy write programs the part; a read writes the format its name asks
// for; and a read followed by a verify of the same file agrees.
TEST(CommandStatus, ForeignFilesProgramAndReadBackByteForByte) {
  // A machine without these tools skips the test instead of failing it.
  if (std::system("command -v srec_cat >/dev/null && command -v objcopy >/dev/null") != 0)
    GTEST_SKIP() << "srecord or binutils missing";
  ScratchDir dir;
  // 0x8000 bytes fill the 27256 completely, so the part's file can be compared with the image as a
  // whole.
  const std::string code = some_code(0x8000, 7);
  write_file(dir.file("code.bin"), code);
  const std::string in = dir.file("code.bin");
  const struct {
    const char* file;
    std::string make;
  } images[] = {
      {"a.hex", "srec_cat '" + in + "' -binary -o '" + dir.file("a.hex") + "' -intel"},
      {"b.s28",
       "srec_cat '" + in + "' -binary -o '" + dir.file("b.s28") + "' -motorola -address-length=3"},
      {"c.hex", "objcopy -I binary -O ihex '" + in + "' '" + dir.file("c.hex") + "'"},
      {"d.srec", "objcopy -I binary -O srec '" + in + "' '" + dir.file("d.srec") + "'"},
  };
  for (const auto& image : images) {
    SCOPED_TRACE(image.file);
    ASSERT_EQ(std::system(image.make.c_str()), 0);
    // Without this, the second image would meet a part that already holds the code and could pass
    // without programming anything. In the first round there is no file to remove, and the result
    // is ignored.
    std::remove(dir.file("socket.bin").c_str());
    const std::string card = " -t 27256 --socket socket.bin";
    const BinaryRun program = run_binary(std::string("program ") + image.file + card, dir.path());
    EXPECT_EQ(program.status, 0) << program.out;
    // Comparing inside EXPECT_TRUE keeps a failure from printing 32 KB of binary data twice.
    EXPECT_TRUE(read_file(dir.file("socket.bin")) == code);
    for (const char* back : {"back.bin", "back.hex", "back.s19"}) {
      EXPECT_EQ(run_binary(std::string("read ") + back + card, dir.path()).status, 0);
      const BinaryRun verify = run_binary(std::string("verify ") + back + card, dir.path());
      EXPECT_EQ(verify.status, 0) << back << ": " << verify.out;
    }
    EXPECT_TRUE(read_file(dir.file("back.bin")) == code);
    // An Intel HEX file starts with a data record of 16 bytes (10) at address 0000, type 00; a
    // Motorola file starts with its S0 header record.
    EXPECT_EQ(read_file(dir.file("back.hex")).rfind(":10000000", 0), 0u);
    EXPECT_EQ(read_file(dir.file("back.s19")).rfind("S0", 0), 0u);
  }
}

// A raw image shorter than the part goes to --start; the cells around it stay as they were.
TEST(CommandStatus, AShortRawImageIsProgrammedFromItsStartAddress) {
  ScratchDir dir;
  const std::string code = some_code(0x100, 5);
  write_file(dir.file("code.bin"), code);
  // 0x1F00 + 0x100 = 0x2000, so the image ends exactly on the last cell, 0x1FFF. No socket.bin
  // exists yet, and the part starts out erased.
  const BinaryRun run =
      run_binary("program -t 2764 --start 0x1F00 code.bin --socket socket.bin", dir.path());
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("image 0x1F00-0x1FFF, 256 bytes"), std::string::npos) << run.out;
  const std::string part = read_file(dir.file("socket.bin"));
  // Taking everything from 0x1F00 to the end also checks the length: a file longer or shorter than
  // 0x2000 bytes would not match.
  EXPECT_EQ(part.substr(0x1F00), code);
  EXPECT_EQ(part.substr(0, 0x1F00), std::string(0x1F00, '\xFF'));
  EXPECT_EQ(run_binary("program -t 2764 --start 0x1F01 code.bin", dir.path()).status, 2)
      << "one byte too many for the part";
}

// An image of a ROM at 0xE000 of its board: read writes the board's addresses, verify takes
// them back with the same offset, and without it the data lies outside the part.
TEST(CommandStatus, OffsetMovesTheFilesAddresses) {
  ScratchDir dir;
  write_file(dir.file("socket.bin"), some_code(0x2000, 3));
  const std::string card = " -t 2764 --socket socket.bin";
  EXPECT_EQ(run_binary("read --offset 0xE000 board.hex" + card, dir.path()).status, 0);
  // The 2764 then covers 0xE000 to 0xFFFF, which still fits 16-bit addresses, so the first line is
  // already a data record carrying E000.
  EXPECT_EQ(read_file(dir.file("board.hex")).rfind(":10E00000", 0), 0u);
  EXPECT_EQ(run_binary("verify --offset 0xE000 board.hex" + card, dir.path()).status, 0);
  const BinaryRun outside = run_binary("verify board.hex" + card, dir.path());
  EXPECT_EQ(outside.status, 2);
  EXPECT_NE(outside.out.find("board.hex:1: data at 0xE000 lies outside the 2764"),
            std::string::npos)
      << outside.out;
}

TEST(CommandStatus, ASignalEndsTheCommandWithTheCardIdle) {
  ScratchDir dir;
  // A real-time blank check of a 27512 takes some seconds; SIGTERM ends it at once.
  const std::string command = "cd '" + dir.path() + "' && { '" + std::string(EPROM_BINARY) +
                              "' blank -t 27512 --realtime --socket socket.bin --trace trace & "
                              "sleep 0.5; kill -TERM $!; wait $!; echo status=$?; }";
  FILE* p = popen(command.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  char buf[256];
  // Reading goes on until the shell and the background command have both closed the pipe, so the
  // output is complete before it is searched.
  for (std::size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  pclose(p);
  // The shell's wait reports 128 plus the signal number for a process ended by a signal, here 128
  // + 15 = 143. The status is taken from the echoed text, not from pclose.
  EXPECT_NE(out.find("status=" + std::to_string(128 + SIGTERM)), std::string::npos) << out;
  const std::string trace = read_file(dir.file("trace"));
  // Port traffic in the trace shows that the signal arrived after the command had begun to drive
  // the card.
  EXPECT_GT(trace.size(), 0u);
  EXPECT_EQ(read_file(dir.file("socket.bin")).size(), 0x10000u) << "the socket written back";
}

// Without --socket the simulated part is gone when the command ends: a note on standard error
// says so, once, and how to keep it; not with -q, nor where a socket file keeps the part or no
// card is driven.
TEST(CommandStatus, ASimulatedPartNotKeptIsToldOnce) {
  const std::string note = "eprom: note: the simulated part is not kept; --socket FILE keeps it\n";
  const struct {
    const char* args;
    bool told;
  } cases[] = {
      {"program -t 2764 image.bin", true}, {"blank -t 2764 --json", true},
      {"blank -t 2764 -q", false},         {"program -t 2764 image.bin --socket part.bin", false},
      {"checksum image.bin", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    ScratchDir dir;
    write_file(dir.file("image.bin"), some_code(0x100));
    const std::string command = "unset SUDO_UID SUDO_GID; cd '" + dir.path() + "' && '" +
                                EPROM_BINARY + "' " + c.args + " >out 2>err </dev/null";
    // Each row must succeed: a new simulated part is erased, so it passes the blank check and
    // accepts the image.
    ASSERT_EQ(std::system(command.c_str()), 0);
    // The whole of standard error is compared, so a second note or any other message fails the row
    // too.
    EXPECT_EQ(read_file(dir.file("err")), c.told ? note : "");
    EXPECT_EQ(read_file(dir.file("out")).find("note:"), std::string::npos);
  }
}

}  // namespace
}  // namespace eprom::testing
