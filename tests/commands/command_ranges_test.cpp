// --start with --length or --end: the part's cells a command works on.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/shell_line.h"

namespace eprom::testing {
namespace {

// Runs read, blank, list and verify on a 27256 whose contents come from socket.bin, and checks
// which cells a range makes them work on. Each case gets a fresh scratch directory, writes its
// files, runs one command line and compares exit status, message and, for read, the file written.
// Status 0 means success, 1 that cells differ and 2 that the request was refused. The later tests
// tie commands together: verify must accept what read wrote with the same range, and a range over
// the whole part must drive the card as no range does.
std::string some_code(uint32_t size) {
  std::string s(size, '\0');
  for (uint32_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 11 + 5) ^ (i >> 6));
  return s;
}

// The file names are relative, so each run must be started in the case's own scratch directory.
constexpr const char* kCard = " -t 27256 --socket socket.bin --trace trace";

struct RangeCase {
  const char* name;
  std::string args;  // after "eprom", with socket.bin holding `code`
  int status;
  const char* says;    // on standard output or error, unwrapped
  // Text starting with a colon is taken as the start of a HEX file; anything else must match the
  // whole output.
  std::string output;  // what out.bin or out.hex must hold (empty: not looked at)
};

TEST(CommandRanges, EachCommandWorksOnTheCellsItIsGiven) {
  const std::string code = some_code(0x8000);
  const std::string card = kCard;
  // Two verify rows depend on image.bin having one changed byte at 0x800: 0x0100-0x01FF misses it
  // and 0x0000-0x0FFF meets it. The HEX rows give only a record's count, address and type, so the
  // data and checksum stay open; with --offset 0xE000, address 0x1234 becomes 0xF234.
  const std::vector<RangeCase> cases = {
      {"read a length", "read --start 0x1000 --length 0x100 out.bin" + card, 0,
       "read 27256: 0x1000-0x10FF, 256 bytes", code.substr(0x1000, 0x100)},
      {"read to an end", "read --start 0x7FF0 --end 0x7FFF out.bin" + card, 0,
       "read 27256: 0x7FF0-0x7FFF, 16 bytes", code.substr(0x7FF0)},
      {"read from a start to the part's end", "read --start 0x7F00 out.bin" + card, 0,
       "0x7F00-0x7FFF, 256 bytes", code.substr(0x7F00)},
      {"read from 0", "read --length 1 out.bin" + card, 0, "0x0000-0x0000, 1 byte",
       code.substr(0, 1)},
      {"a HEX file at the part's addresses", "read --start 0x1234 --length 1 out.hex" + card, 0, "",
       ":01123400"},
      {"and the board's", "read --start 0x1234 --length 1 --offset 0xE000 out.hex" + card, 0, "",
       ":01F23400"},
      {"blank over a range", "blank --start 0x100 --length 0x10" + card, 1,
       "not blank: 16 cells differ first 0x0100", ""},
      {"list over a range", "list --start 0x20 --end 0x2F --printer out.txt" + card, 0,
       "list 27256: 0x0020-0x002F, 16 bytes", ""},
      {"verify a range", "verify --start 0x100 --length 0x100 image.bin" + card, 0,
       "verify 27256: 0x0100-0x01FF, 256 bytes", ""},
      {"a mismatch inside the range", "verify --start 0 --length 0x1000 image.bin" + card, 1,
       "1 cell differs first 0x0800", ""},
      {"outside the part", "read --start 0x8000 --length 1 out.bin" + card, 2,
       "--start 0x8000 lies outside the 27256 (0x0000-0x7FFF)", ""},
      {"an end outside", "blank --start 0x10 --end 0x8000" + card, 2,
       "--end 0x8000 lies outside the 27256", ""},
      {"past the end", "list --start 0x7000 --length 0x2000" + card, 2,
       "--start 0x7000 with --length 0x2000 runs past the end of the 27256", ""},
      {"empty", "read --start 0x100 --end 0xFF out.bin" + card, 2,
       "the range is empty: --end 0x00FF lies before --start 0x0100", ""},
      {"no data in the range", "verify --start 0x4000 --length 16 short.bin" + card, 2,
       "short.bin has no data in 0x4000-0x400F", ""},
  };
  for (const RangeCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    write_file(dir.file("socket.bin"), code);
    std::string image = code;
    image[0x800] = static_cast<char>(image[0x800] ^ 0x01);  // outside the first verify's range
    write_file(dir.file("image.bin"), image);
    write_file(dir.file("short.bin"), code.substr(0, 0x100));
    const BinaryRun run = run_binary(c.args, dir.path());
    EXPECT_EQ(run.status, c.status) << run.out;
    // Messages may be broken over several lines, so they are joined again before the search.
    EXPECT_NE(unwrapped(run.out).find(c.says), std::string::npos) << run.out;
    // A refused range must be caught before anything is sent to the card, which an empty trace
    // shows.
    if (c.status == 2) {
      EXPECT_EQ(read_file(dir.file("trace")), "") << "the card is untouched";
    }
    if (c.output.empty()) continue;
    // The output file's name follows from the arguments: out.hex if they mention .hex, otherwise
    // out.bin.
    const std::string out =
        read_file(dir.file(c.args.find(".hex") != std::string::npos ? "out.hex" : "out.bin"));
    if (c.output[0] == ':') {
      EXPECT_EQ(out.rfind(c.output, 0), 0u) << out;
    } else {
      EXPECT_TRUE(out == c.output) << out.size() << " bytes";
    }
  }
}

// --start alone places a raw piece of the part, as for program; with --length or --end it
// names the range: a raw image as long as the range holds the range, any other the part from
// address 0.
TEST(CommandRanges, VerifysStartPlacesAPieceOrNamesARange) {
  const std::string code = some_code(0x8000);
  const std::string card = kCard;
  const struct {
    const char* args;
    int status;
    const char* says;
  } cases[] = {
      {"verify --start 0x2000 piece.bin", 0, "verify 27256: 0x0000-0x203F, 8256 bytes"},
      {"verify --start 0x2000 --length 0x20 whole.bin", 0, "verify 27256: 0x2000-0x201F"},
      {"verify --start 0x2000 --length 0x20 piece.bin", 2, "has no data in 0x2000-0x201F"},
      {"verify --start 0x20 --end 0x3F piece.bin", 1, "first 0x0020 (part"},
      {"verify --start 0x2000 --length 0x40 piece.bin", 0, "verify 27256: 0x2000-0x203F, 64"},
      {"verify --start 0x2000 --end 0x203F piece.bin", 0, "verify 27256: 0x2000-0x203F, 64"},
      {"verify --start 0x2040 --length 0x40 piece.bin", 1, "64 cells differ first 0x2040"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    ScratchDir dir;
    write_file(dir.file("socket.bin"), code);
    write_file(dir.file("whole.bin"), code);
    write_file(dir.file("piece.bin"), code.substr(0x2000, 0x40));
    const BinaryRun run = run_binary(c.args + card, dir.path());
    EXPECT_EQ(run.status, c.status) << run.out;
    EXPECT_NE(unwrapped(run.out).find(c.says), std::string::npos) << run.out;
  }
}

// What read writes of a range, verify with the same range checks, raw or HEX.
TEST(CommandRanges, VerifyTakesWhatReadWroteWithTheSameRange) {
  for (const std::string file : {"r.bin", "r.hex"}) {
    SCOPED_TRACE(file);
    ScratchDir dir;
    write_file(dir.file("socket.bin"), some_code(0x8000));
    // One string serves both commands, so the ranges cannot drift apart. The raw file is 16 bytes,
    // as long as the range, and so verify places it at 0x1000 rather than at 0.
    const std::string range = " --start 0x1000 --length 16 " + file + kCard;
    ASSERT_EQ(run_binary("read" + range, dir.path()).status, 0);
    const BinaryRun run = run_binary("verify" + range, dir.path());
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("verify 27256: 0x1000-0x100F, 16 bytes"), std::string::npos) << run.out;
  }
}

// Without a range each command drives the card as it always has: the same trace, byte for
// byte, as the whole part named as a range from 0.
TEST(CommandRanges, AWholePartRangeIsTheWholePartJob) {
  const std::string code = some_code(0x8000);
  for (const std::string job : {"read out.bin", "blank", "list --printer p.txt"}) {
    SCOPED_TRACE(job);
    ScratchDir dir;
    write_file(dir.file("socket.bin"), code);
    const std::string card = " -t 27256 --socket socket.bin --trace ";
    // The exit status is not checked, because blank returns 1 on a programmed part. The size check
    // below makes sure that two empty traces do not count as equal.
    run_binary(job + card + "plain", dir.path());
    // 0x7FFF is the last address of the 27256, so this range names every cell. A separate trace
    // name keeps the two recordings apart.
    run_binary(job + " --start 0 --end 0x7FFF" + card + "ranged", dir.path());
    const std::string plain = read_file(dir.file("plain"));
    EXPECT_GT(plain.size(), 0u);
    EXPECT_TRUE(plain == read_file(dir.file("ranged")));
  }
}

}  // namespace
}  // namespace eprom::testing
