/*
 * Drives the directory screen by keys over real files in a scratch directory. Names are read back
 * from the screen cells, while the effect of Enter and D is checked in FILENM, BUFSIZE, BUFFER and
 * the directory itself. The files get different sizes or seeds where a test must tell which one
 * was loaded. Several tests call run more than once on one rig, so program state such as BUFSIZE
 * carries over between the calls.
 */
#include "files/directory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "common/console.h"
#include "file_rig.h"
#include "files/file_names.h"
#include "golden.h"

namespace eprom::testing {
namespace {

namespace fs = std::filesystem;

void touch(const fs::path& name, std::size_t bytes = 10, uint8_t seed = 1) {
  write_file(name, pattern_bytes(bytes, seed));
}

// The 12 cells of listing place k, trimmed.
std::string listed_at(const Rig& rig, int k) {
  // Places run down the columns, 20 rows each, with columns 15 cells apart: place 99 is row 19,
  // column 60.
  std::string cell = rig.text(k % 20, 15 * (k / 20), 12);
  for (char& c : cell) {
    if (c == 0) c = ' ';
  }
  // For a blank cell find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole string is
  // erased and an empty name comes back.
  cell.erase(cell.find_last_not_of(' ') + 1);
  return cell;
}

std::vector<std::string> listing(const Rig& rig) {
  std::vector<std::string> names;
  for (int k = 0; k < 100; ++k) {
    std::string name = listed_at(rig, k);
    // Blank places are skipped, so the result gives the order of the names but not a gap between
    // them; use listed_at to check a position.
    if (!name.empty()) names.push_back(name);
  }
  return names;
}

std::string filenm(const Rig& rig) { return record_name(rig.prog.P.FILENM); }

class Directory : public ::testing::Test, public FileRig {};

TEST_F(Directory, TheListingMatchesTheGoldenScreen) {
  for (const char* name : {"A$B.BIN", "alpha.bin", "Beta.ROM", "longfilename.text", "my rom.bin"}) {
    touch(name);
  }
  // With the five names above this makes 22 files, more than the 20 rows of one column, so the
  // golden screen also covers the step into the second column.
  for (int i = 1; i <= 17; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%02d.BIN", i);
    touch(name);
  }
  fs::create_directory("subdir");
  touch(".hidden");
  rig.run("d");
  EXPECT_EQ(rig.screen(), golden("directory.screen"));
  EXPECT_EQ(rig.prog.P.CUR_FLAG, DIRECTORY_MODE);
  EXPECT_EQ(rig.prog.P.CURSOR_SIZE, 0x0B);
  EXPECT_EQ(rig.pc.video.char_at(0, 7), 0) << "the zero behind a name is written into its cell";
}

TEST_F(Directory, OnlyTheFirstHundredOfMoreFilesAreShownAndTheFifthColumnCannotBeReached) {
  for (int i = 0; i < 105; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%03d.BIN", i);
    // The size is 10 plus the number in the name, so BUFSIZE after a load tells which file was
    // read.
    touch(name, 10 + static_cast<std::size_t>(i));
  }
  rig.run("d<Right><Right><Right><Right>");
  const auto names = listing(rig);
  ASSERT_EQ(names.size(), 100u);
  EXPECT_EQ(names.front(), "F000.BIN");
  EXPECT_EQ(listed_at(rig, 99), "F099.BIN") << "row 19 of column 60";
  EXPECT_EQ(rig.prog.P.CURSOR, position(0, 0)) << "Right from column 45 wraps to column 0";

  rig.run("d<Up><Enter>");  // Up from the top: row 19 of column 45, name 80
  // Column 45 is the fourth, so row 19 there is place 3 * 20 + 19 = 79, counted from 0. F079.BIN
  // holds 10 + 79 = 89 bytes.
  EXPECT_EQ(filenm(rig), "F079.BIN");
  EXPECT_EQ(rig.prog.P.BUFSIZE, 10 + 79);
}

TEST_F(Directory, EnterLoadsTheFileUnderTheHighlightWhateverItsCaseOrLength) {
  touch("Alpha.Bin", 100, 1);
  touch("beta.BIN", 200, 2);
  touch("longfilename.text", 300, 3);
  touch("my rom.bin", 400, 4);
  struct Case {
    const char* keys;
    const char* name;
    std::size_t bytes;
    uint8_t seed;
  };
  // FILENM gets the name as listed. One that fits 8.3 keeps its own case; the others get an
  // upper-case short alias. "longfilename.text" is cut to six characters plus ~1 and a
  // three-letter extension, and "my rom.bin" loses its blank.
  const Case cases[] = {
      {"d<Enter>", "Alpha.Bin", 100, 1},
      {"d<Down><Enter>", "beta.BIN", 200, 2},
      {"d<Down><Down><Enter>", "LONGFI~1.TEX", 300, 3},
      {"d<Down><Down><Down><Enter>", "MYROM~1.BIN", 400, 4},
  };
  for (const Case& c : cases) {
    // A load reads at most BUFSIZE bytes and then lowers it to what it read. Without this reset
    // the 100-byte file would cut the next one, of 200 bytes, to 100.
    rig.prog.P.BUFSIZE = 0x2000;
    rig.run(c.keys);
    EXPECT_EQ(filenm(rig), c.name);
    EXPECT_EQ(rig.prog.P.BUFSIZE, c.bytes) << c.name;
    EXPECT_TRUE(std::equal(rig.prog.BUFFER.begin(),
                           rig.prog.BUFFER.begin() + static_cast<std::ptrdiff_t>(c.bytes),
                           pattern_bytes(c.bytes, c.seed).begin()))
        << c.name;
    EXPECT_EQ(rig.screen(), golden("main_menu.screen")) << "the menu follows a load at once";
  }
}

TEST_F(Directory, EnterOnABlankCellReportsTheEmptyNameOverTheListing) {
  touch("one.bin");
  rig.run("d<Right><Enter>");
  EXPECT_EQ(rig.text(5, 0, 15), "Path not found ");
  EXPECT_EQ(rig.attr(5, 0), 0x02) << "in the colours of the listing";
  // The extra key answers the wait after the message and brings the menu back.
  rig.run("d<Right><Enter>x");
  EXPECT_EQ(rig.screen(), golden("main_menu.screen"));
}

TEST_F(Directory, DeletesTheListedFileAtOnceAndListsAgainFromTheTop) {
  touch("a.bin");
  touch("LongFileName.Text");
  touch("c.bin");
  rig.run("d<Down><Down>D");  // a.bin, c.bin, LONGFI~1.TEX
  EXPECT_EQ(names_in("."), (std::set<std::string>{"a.bin", "c.bin"}));
  EXPECT_EQ(listing(rig), (std::vector<std::string>{"a.bin", "c.bin"}));
  EXPECT_EQ(rig.prog.P.CURSOR, position(0, 0));
  EXPECT_EQ(rig.attr(0, 0), 0x4F);
  EXPECT_EQ(filenm(rig), "*.*") << "the pattern is back";
  // The first d opens the listing and the second, in lower case, deletes a.bin under the
  // highlight.
  rig.run("dd");
  EXPECT_EQ(names_in("."), (std::set<std::string>{"c.bin"}));
}

TEST_F(Directory, DeleteOverABlankCellDeletesNothing) {
  touch("first.bin");
  touch("last.bin");
  // With two files only rows 0 and 1 of the first column are filled. The first D is pressed in the
  // empty second column, the second D three rows down, so both fall on blank cells.
  rig.run("d<Right>D<Down><Down><Down>D");
  EXPECT_EQ(names_in("."), (std::set<std::string>{"first.bin", "last.bin"}))
      << "the transfer area still held the last file listed";
}

TEST_F(Directory, AReadOnlyFileIsNotDeletedAndStaysListed) {
  touch("keep.bin");
  // The host lets a read-only file be unlinked if its directory is writable, so the refusal tested
  // here must come from the mode of the file being looked at.
  fs::permissions("keep.bin", fs::perms::owner_read);
  rig.run("dD");
  EXPECT_TRUE(fs::exists("keep.bin"));
  EXPECT_EQ(listing(rig), (std::vector<std::string>{"keep.bin"}));
}

TEST_F(Directory, APatternInAnotherDirectoryLoadsAndDeletesTheFilesListedThere) {
  fs::create_directory("Roms");
  touch("Roms/same.bin", 100, 1);
  touch("Roms/other.rom", 150, 2);
  touch("same.bin", 200, 3);  // the same name in the current directory
  rig.run("dProms\\*.BIN<Enter>");
  EXPECT_EQ(listing(rig), (std::vector<std::string>{"same.bin"}));
  // The listing shows the bare name, but the load must put the typed directory back in front of
  // it: 100 bytes means Roms/same.bin, 200 would mean the file here.
  rig.run("dProms\\*.BIN<Enter><Enter>");
  EXPECT_EQ(rig.prog.P.BUFSIZE, 100) << "the file in Roms, not the one here";
  EXPECT_EQ(filenm(rig), "roms\\same.bin");

  rig.run("dPC:ROMS/*.*<Enter><Down>D");
  EXPECT_EQ(names_in("Roms"), (std::set<std::string>{"other.rom"}));
  EXPECT_TRUE(fs::exists("same.bin"));
  EXPECT_EQ(listing(rig), (std::vector<std::string>{"other.rom"})) << "the pattern stays";
  EXPECT_EQ(filenm(rig), "C:ROMS/*.*");
}

TEST_F(Directory, PatternsSelectByTheDosWildcardRules) {
  for (const char* name : {"A.ROM", "AB.ROM", "ABC.ROM", "README", "x.bin"}) touch(name);
  struct Case {
    const char* pattern;
    std::vector<std::string> listed;
  };
  // A ? at the end of a name also matches nothing, so A?.* takes A.ROM and AB.ROM but not ABC.ROM.
  // A pattern without a dot asks for an empty extension, so * finds only README. An empty pattern
  // finds nothing.
  const Case cases[] = {
      {"A?.*", {"A.ROM", "AB.ROM"}},
      {"*", {"README"}},
      {"*.bin", {"x.bin"}},
      {"nothing.*", {}},
      {"", {}},
  };
  for (const Case& c : cases) {
    rig.run(std::string("dP") + c.pattern + "<Enter>");
    EXPECT_EQ(listing(rig), c.listed) << c.pattern;
    EXPECT_EQ(rig.attr(0, 0), 0x4F) << "the highlight is shown over an empty listing too";
    EXPECT_EQ(rig.text(23, 0, 15), "D - Delete File");
  }
}

TEST_F(Directory, EscAndMLeaveAndOtherKeysAreIgnored) {
  touch("a.bin");
  for (const char* keys : {"d<Esc>", "dM", "dm"}) {
    rig.run(keys);
    EXPECT_EQ(rig.screen(), golden("main_menu.screen")) << keys;
  }
  // None of these keys may change the listing, ring the bell or touch the pattern.
  rig.run("dxz5<F1><Tab>");
  EXPECT_EQ(listing(rig), (std::vector<std::string>{"a.bin"}));
  EXPECT_EQ(rig.beeps(), 0);
  EXPECT_EQ(filenm(rig), "*.*");
}

}  // namespace
}  // namespace eprom::testing
