// --split, --swap and --copies as a user runs them: the parts of a board programmed from one
// image read back into it byte for byte, the verify and the checksum see the part's share, and
// a layout that cannot work is refused before the card is touched.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/binary.h"

namespace eprom::testing {
namespace {

// Runs the command line on files in a scratch directory, with the file given to --socket holding
// the part's contents. Programming lays a board image out into that file; verify, read and
// checksum then work from it, so program has to come first. Tests compare the files left behind,
// or the checksums printed, with the original image, and check that an impossible layout exits
// with status 2 and an empty trace. The shifted indexes mixed into the test bytes keep them from
// repeating every 256 bytes, so a byte from the wrong block tends to show.
std::string some_code(std::size_t size, uint32_t seed) {
  std::string s(size, '\0');
  for (std::size_t i = 0; i < size; ++i)
    s[i] = static_cast<char>((i * 13 + seed) ^ (i >> 7) ^ (i >> 3));
  return s;
}

TEST(BoardLayoutCommand, ThePartsOfABoardRebuildItsImage) {
  struct Case {
    const char* name;
    const char* type;
    // The board image is this size times the number of layouts: four 2764 parts of 0x2000 bytes
    // make a board of 0x8000.
    uint32_t part_size;
    std::vector<std::string> layouts;  // one part each
    const char* into;                  // the file the reads rebuild
  };
  // The HEX row reads the odd bytes before the even ones, so the rebuilt file must not depend on
  // the order of the parts.
  const std::vector<Case> cases = {
      {"a 16-bit bus", "27256", 0x8000, {"--split 2:0", "--split 2:1"}, "back.bin"},
      {"a 16-bit bus, other byte order",
       "2764",
       0x2000,
       {"--split 2:0 --swap", "--split 2:1 --swap"},
       "back.bin"},
      {"a 32-bit bus",
       "2764",
       0x2000,
       {"--split 4:0", "--split 4:1", "--split 4:2", "--split 4:3"},
       "back.bin"},
      {"one part, swapped", "2764", 0x2000, {"--swap"}, "back.bin"},
      {"into a HEX file", "2764", 0x2000, {"--split 2:1", "--split 2:0"}, "back.hex"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    const std::string board = some_code(c.part_size * c.layouts.size(), 3);
    write_file(dir.file("board.bin"), board);
    const std::string type = std::string(" -t ") + c.type + " ";
    for (std::size_t k = 0; k < c.layouts.size(); ++k) {
      // Each part gets a socket file of its own, while all the reads of a case share one --into
      // file. That file equals the board only after the last part has been read.
      const std::string socket = " --socket part" + std::to_string(k) + ".bin ";
      const BinaryRun program =
          run_binary("program" + type + c.layouts[k] + socket + "board.bin", dir.path());
      // A failed program or read ends the test, since the later steps need its file; a failed
      // verify is only recorded.
      ASSERT_EQ(program.status, 0) << program.out;
      const BinaryRun verify =
          run_binary("verify -q" + type + c.layouts[k] + socket + "board.bin", dir.path());
      EXPECT_EQ(verify.status, 0) << verify.out;
      const BinaryRun read =
          run_binary("read" + type + c.layouts[k] + socket + "--into " + c.into, dir.path());
      ASSERT_EQ(read.status, 0) << read.out;
    }
    if (std::string(c.into) == "back.bin") {
      EXPECT_TRUE(read_file(dir.file("back.bin")) == board) << "byte for byte";
    } else {
      // A HEX file's text cannot be compared with raw bytes, so the two checksums stand in for the
      // contents. The output up to the colon is cut off because it differs by file name; output
      // without a colon would make substr throw.
      const BinaryRun raw = run_binary("checksum back.hex", dir.path());
      const BinaryRun original = run_binary("checksum board.bin", dir.path());
      EXPECT_EQ(raw.out.substr(raw.out.find(':')), original.out.substr(original.out.find(':')));
    }
  }
}

// A board's image not there yet is made as long as the board, the other part's bytes erased; an
// image that is there keeps them.
TEST(BoardLayoutCommand, ReadIntoMakesOrKeepsTheBoardsOtherBytes) {
  ScratchDir dir;
  const std::string part = some_code(0x2000, 9);
  write_file(dir.file("part.bin"), part);
  ASSERT_EQ(
      run_binary("read -t 2764 --socket part.bin --split 2:1 --into new.bin", dir.path()).status,
      0);
  const std::string made = read_file(dir.file("new.bin"));
  // Two parts of 0x2000 bytes make the board, although only the odd one is read.
  ASSERT_EQ(made.size(), 0x4000u);
  const std::string old = some_code(0x5000, 1);  // longer than this board: the rest stays too
  write_file(dir.file("old.bin"), old);
  ASSERT_EQ(
      run_binary("read -t 2764 --socket part.bin --split 2:1 --into old.bin", dir.path()).status,
      0);
  const std::string kept = read_file(dir.file("old.bin"));
  ASSERT_EQ(kept.size(), old.size());
  for (std::size_t i = 0; i < old.size(); ++i) {
    // With split 2:1 the part's byte n belongs at address 2n + 1, so address 5 holds part[2]. From
    // 0x4000 on, the addresses lie beyond the board, and the old file's bytes must remain.
    const bool from_part = i % 2 == 1 && i < 0x4000;
    // The new file ends at 0x4000 while the old one runs to 0x5000, so only the shared addresses
    // are looked up in it.
    if (i < made.size()) {
      EXPECT_EQ(made[i], from_part ? part[i / 2] : '\xFF') << i;
    }
    EXPECT_EQ(kept[i], from_part ? part[i / 2] : old[i]) << i;
  }
}

// A 2764's image in a 27256 whose upper address lines the board leaves open: four copies,
// which the verify and the checksum of the same layout agree with.
TEST(BoardLayoutCommand, CopiesFillALargerPart) {
  ScratchDir dir;
  const std::string small = some_code(0x2000, 5);
  write_file(dir.file("small.bin"), small);
  // Program and verify take the very same arguments, so verify must apply the copies itself to
  // agree with a part four times the size of the file.
  const std::string card = " -t 27256 --copies --socket big.bin small.bin";
  ASSERT_EQ(run_binary("program" + card, dir.path()).status, 0);
  EXPECT_TRUE(read_file(dir.file("big.bin")) == small + small + small + small);
  EXPECT_EQ(run_binary("verify" + card, dir.path()).status, 0);
  // One checksum lays the small image out in memory, the other reads the full part as a plain
  // file. They must match from the colon on; the names before it differ.
  const BinaryRun laid_out = run_binary("checksum -t 27256 --copies small.bin", dir.path());
  const BinaryRun part = run_binary("checksum big.bin", dir.path());
  ASSERT_EQ(laid_out.status, 0) << laid_out.out;
  EXPECT_EQ(laid_out.out.substr(laid_out.out.find(':')), part.out.substr(part.out.find(':')));
  EXPECT_NE(laid_out.out.find("small.bin (copies)"), std::string::npos) << laid_out.out;
}

TEST(BoardLayoutCommand, TheRecordNamesTheLayout) {
  ScratchDir dir;
  write_file(dir.file("board.bin"), some_code(0x4000, 2));
  ASSERT_EQ(
      run_binary("program -t 2764 --split 2:1 --swap --log l.log board.bin", dir.path()).status, 0);
  const std::string log = read_file(dir.file("l.log"));
  std::size_t records = 0, named = 0;
  // The search position is assigned in the condition, and the increment steps past the start of
  // the match just found, so each occurrence is counted once.
  for (std::size_t at = 0; (at = log.find("\"sequence\"", at)) != std::string::npos; ++at)
    ++records;
  for (std::size_t at = 0;
       (at = log.find("\"layout\":\"split 2:1, swap\"", at)) != std::string::npos; ++at)
    ++named;
  // Without this, a log with no records at all would pass the next check with 0 equal to 0.
  EXPECT_GT(records, 0u);
  EXPECT_EQ(named, records) << log;
}

TEST(BoardLayoutCommand, ALayoutThatCannotWorkIsRefusedBeforeTheCard) {
  // The sizes decide several rows. big.bin has 0x4002 bytes, so its half is 0x2001, one more than
  // a 2764 holds. Two 27512 parts make a board of 0x20000 bytes, ending at 0x1FFFF. The row
  // reading into socket.bin clashes with the --socket option that the loop adds to every command.
  const struct {
    const char* args;
    const char* says;
  } cases[] = {
      {"program -t 2764 --split 2:2 board.bin", "--split takes N:K"},
      {"program -t 2764 --split 9:0 board.bin", "N from 2 to 8"},
      {"program -t 2764 --split 2:0 big.bin", "do not fit the 2764"},
      {"verify -t 2764 --copies big.bin", "do not fit the 2764"},
      {"read -t 2764 --copies out.bin", "--copies has no way back"},
      {"read -t 2764 --split 2:0 out.bin", "name it with --into FILE"},
      {"read -t 2764 --split 2:0 --into b.bin out.bin", "it takes no image \"out.bin\""},
      {"read -t 2764 --split 2:0 --into b.hex --offset 0xFFFFF000", "past 0xFFFFFFFF"},
      {"read -t 27512 --split 2:0 --into b.s19",
       "the board's image \"b.s19\" ends at 0x1FFFF, past 0xFFFF, the highest address S-records "
       "(S1) can name (--format srec takes records wide enough)"},
      {"read -t 2764 --into socket.bin", "is the same file as"},
      {"checksum --copies board.bin", "needs the part the copies fill: -t TYPE"},
      {"checksum -t 2764 board.bin", "\"checksum\" needs no part type"},
      {"read -t 2764 --vote out.bin", "--vote goes with --reads N"},
      {"read -t 2764 --reads 1 out.bin", "--reads takes a count from 2 to 100"},
      {"verify -t 2764 --reads 3 board.bin", "--reads does not go with \"verify\""},
      {"read -t 2764 --reads 3 --start 0 --length 16 out.bin", "take the whole part"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    ScratchDir dir;
    write_file(dir.file("board.bin"), some_code(0x4000, 0));
    write_file(dir.file("big.bin"), some_code(0x4002, 0));
    const BinaryRun run =
        run_binary(std::string(c.args) + " --socket socket.bin --trace trace", dir.path());
    EXPECT_EQ(run.status, 2) << run.out;
    EXPECT_NE(run.out.find(c.says), std::string::npos) << run.out;
    // The trace records what was sent to the card, so it must be empty when the command is
    // refused.
    EXPECT_EQ(read_file(dir.file("trace")), "") << "the card is untouched";
  }
}

}  // namespace
}  // namespace eprom::testing
