/*
 * Tests saving (j) and loading (k) from the typed file name to the bytes on disk and back. BUFSIZE
 * is the thread through them: it sets how much a save writes and the most a load reads, and a load
 * that reads something sets it anew. The normal cases use real files in a scratch directory. The
 * error cases put another DosFiles behind the rig, one that refuses calls or fails half-way, and
 * then check the message in row 5, the key wait and that old data is intact.
 */
#include "files/load_save.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <cstring>
#include <string>

#include "case_names.h"
#include "file_rig.h"
#include "files/exe_to_bios.h"
#include "files/file_name_entry.h"
#include "files/file_names.h"
#include "golden.h"

namespace eprom::testing {
namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> buffer_head(const Program& prog, std::size_t count) {
  return {prog.BUFFER.begin(), prog.BUFFER.begin() + static_cast<std::ptrdiff_t>(count)};
}

void fill_buffer(Program& prog, uint8_t seed) {
  const auto bytes = pattern_bytes(kBufferBytes, seed);
  std::copy(bytes.begin(), bytes.end(), prog.BUFFER.begin());
}

// The message at ERROR's place, with the blanks of row 5 behind it trimmed.
std::string message(const Rig& rig) {
  std::string row = rig.row(5);
  row.erase(row.find_last_not_of(' ') + 1);
  return row;
}

// A new fixture is built for each test, so each starts in a fresh scratch directory with a freshly
// built program. FileRig connects rig.files to host; a test may point it elsewhere before it runs
// keys.
class LoadSave : public ::testing::Test, public FileRig {};

// ---- The file-name screen.

TEST_F(LoadSave, TheFileNameScreenMatchesTheGoldenScreenWhileANameIsTyped) {
  rig.run("jA:\\ROM\\BIOS.BIN");
  EXPECT_EQ(rig.screen(), golden("file_name.screen"));
  EXPECT_EQ(rig.pc.video.cursor_start_line, 0x07);
  EXPECT_EQ(rig.pc.video.cursor_end_line, 0x09);
}

TEST_F(LoadSave, TheEntryTakesEighteenCharactersAndLeavesAZeroTerminatedName) {
  rig.keys("ABCDEFGHIJKLMNOPQRS<Enter>");  // the 19th is refused with the bell
  F_FILE(rig.prog);
  const LineRecord& r = rig.prog.P.FILENM;
  // The record has the layout of DOS buffered input: the capacity, counting the closing Enter
  // (0x13 = 18 + 1), then the number of characters typed, then the text from byte 2. Eighteen
  // characters end at byte 19, so the zeros begin at byte 20.
  EXPECT_EQ(r[0], 0x13);
  EXPECT_EQ(r[1], 18);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&r[2])), "ABCDEFGHIJKLMNOPQR");
  EXPECT_TRUE(std::all_of(r.begin() + 20, r.end(), [](uint8_t b) { return b == 0; }));
  EXPECT_EQ(rig.bell.rings, 1);
  EXPECT_EQ(rig.pc.video.cursor_start_line, 0x0E);
  EXPECT_EQ(rig.pc.video.cursor_end_line, 0x0E);
  rig.keys("x<Enter>");
  F_FILE(rig.prog);
  // Reading the text up to its zero shows that nothing of the longer name before it is left behind
  // the x.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&r[2])), "x") << "the entry starts empty";
}

// ---- Saves and loads of every image size.

struct SizeCase {
  const char* type;
  // A 16-bit count cannot hold 0x10000, so 0 stands for the full 64 KB of a 27512.
  uint16_t bufsize;
  std::size_t bytes;
};
void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.type; }

class ImageSizes : public LoadSave, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(ImageSizes, ASaveWritesTheImageAndALoadBringsItBack) {
  const SizeCase& c = GetParam();
  rig.prog.P.BUFSIZE = c.bufsize;
  fill_buffer(rig.prog, 3);
  const auto image = buffer_head(rig.prog, c.bytes);
  EXPECT_EQ(rig.run("jimage.bin<Enter>"), 3);
  EXPECT_EQ(read_file("image.bin"), image) << c.type;
  EXPECT_EQ(rig.screen(), golden("main_menu.screen"))
      << "a save shows nothing and waits for nothing";

  // Other contents go in first, so the comparison cannot pass on bytes left from before the save.
  // The upper-case name must find the lower-case file.
  fill_buffer(rig.prog, 99);
  rig.run("kIMAGE.BIN<Enter>");
  EXPECT_EQ(buffer_head(rig.prog, c.bytes), image);
  EXPECT_EQ(rig.prog.P.BUFSIZE, c.bufsize);
  // An image that fills the buffer has no byte beyond it to look at.
  if (c.bytes < kBufferBytes) {
    EXPECT_EQ(rig.prog.BUFFER[c.bytes], pattern_bytes(kBufferBytes, 99)[c.bytes])
        << "bytes beyond the count keep what they held";
  }
}

INSTANTIATE_TEST_SUITE_P(Types, ImageSizes,
                         ::testing::Values(SizeCase{"2764", 0x2000, 0x2000},
                                           SizeCase{"27128", 0x4000, 0x4000},
                                           SizeCase{"27256", 0x8000, 0x8000},
                                           SizeCase{"27512", 0, 0x10000},
                                           SizeCase{"MC68701", 0x800, 0x800},
                                           SizeCase{"after a 100-byte load", 100, 100}),
                         NamedBy<&SizeCase::type>());

TEST_F(LoadSave, ASaveRightAfterStartUpWritesTheZeroBytesOfA2764) {
  // Neither BUFSIZE nor BUFFER is set here: the start-up values alone must give 0x2000 zero bytes.
  rig.run("jzero.bin<Enter>");
  EXPECT_EQ(read_file("zero.bin"), std::vector<uint8_t>(0x2000, 0));
}

TEST_F(LoadSave, ASaveReplacesAFileOfThatNameWhateverItsCaseWithoutAQuestion) {
  // The old file is longer than the 0x2000 bytes saved over it, so a tail left from it would show.
  // The file also keeps the lower-case name it had on disk.
  write_file("rom.bin", pattern_bytes(50000, 7));
  fill_buffer(rig.prog, 5);
  rig.run("jROM.BIN<Enter>");
  EXPECT_EQ(names_in("."), (std::set<std::string>{"rom.bin"}));
  EXPECT_EQ(read_file("rom.bin"), buffer_head(rig.prog, 0x2000));
}

struct LoadCase {
  const char* what;
  std::size_t file_bytes;
  uint16_t bufsize_before;
  uint16_t bufsize_after;
  // Kept apart from bufsize_after because the two can differ: a full 64 KB load gives a count of
  // 0, and an empty file loads nothing yet leaves the count as it was.
  std::size_t bytes_loaded;
};
void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.what; }

class Loads : public LoadSave, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(Loads, ALoadReadsAtMostTheImageAndSetsTheCountToWhatItRead) {
  const LoadCase& c = GetParam();
  const auto file = pattern_bytes(c.file_bytes, 11);
  write_file("in.bin", file);
  fill_buffer(rig.prog, 22);
  const auto before = rig.prog.BUFFER;
  rig.prog.P.BUFSIZE = c.bufsize_before;
  rig.run("kin.bin<Enter>");
  EXPECT_EQ(rig.prog.P.BUFSIZE, c.bufsize_after) << c.what;
  for (std::size_t i = 0; i < kBufferBytes; ++i) {
    // Bytes up to bytes_loaded come from the file, the rest must be what the buffer held before.
    // For the 20000-byte file the border is at 0x2000 = 8192, the count before the load.
    const uint8_t expected = i < c.bytes_loaded ? file[i] : before[i];
    if (rig.prog.BUFFER[i] != expected) {
      ADD_FAILURE() << c.what << ": first wrong byte at " << i;
      break;
    }
  }
}

// An empty file must not store its length in BUFSIZE, since 0 there would mean 64 KB. The
// 70000-byte file stops at 0x10000, which again is a count of 0.
INSTANTIATE_TEST_SUITE_P(Files, Loads,
                         ::testing::Values(LoadCase{"a 100-byte file", 100, 0x2000, 100, 100},
                                           LoadCase{"a file of the image's size", 0x2000, 0x2000,
                                                    0x2000, 0x2000},
                                           LoadCase{"a longer file", 20000, 0x2000, 0x2000, 0x2000},
                                           LoadCase{"64 KB into a 27512", 0x10000, 0, 0, 0x10000},
                                           LoadCase{"more than 64 KB", 70000, 0, 0, 0x10000},
                                           LoadCase{"an empty file", 0, 0x2000, 0x2000, 0},
                                           LoadCase{"an empty file into a 27512", 0, 0, 0, 0}),
                         NamedBy<&LoadCase::what>());

TEST_F(LoadSave, AShortFileShortensTheImageForTheLoadsAndSavesThatFollow) {
  write_file("short.bin", pattern_bytes(100, 1));
  write_file("full.bin", pattern_bytes(0x2000, 2));
  rig.run("kshort.bin<Enter>");
  // BUFSIZE is still 100 from the first load, so only 100 of the 0x2000 bytes in full.bin are
  // read, and the save below writes 100 as well.
  rig.run("kfull.bin<Enter>");
  EXPECT_EQ(rig.prog.P.BUFSIZE, 100);
  EXPECT_EQ(buffer_head(rig.prog, 100), pattern_bytes(100, 2));
  rig.run("jout.bin<Enter>");
  EXPECT_EQ(read_file("out.bin").size(), 100u);
}

// ---- Errors of the open and the create.

// Refuses every open and create with one code.
class RefusingFiles final : public DosFiles {
 public:
  explicit RefusingFiles(uint16_t c) : code(c) {}
  DosResult open(const char*, uint8_t) override { return DosResult::failure(code); }
  DosResult create(const char*, uint16_t) override { return DosResult::failure(code); }
  // No handle is ever given out here, so read, write and close answer 6, which the program shows
  // as "Invalid handle".
  DosResult read(uint16_t, uint8_t*, uint32_t) override { return DosResult::failure(6); }
  DosResult write(uint16_t, const uint8_t*, uint32_t) override { return DosResult::failure(6); }
  DosResult close(uint16_t) override { return DosResult::failure(6); }
  void set_dta(uint8_t*) override {}
  DosResult find_first(const char*, uint16_t) override { return DosResult::failure(18); }
  DosResult find_next() override { return DosResult::failure(18); }
  DosResult delete_fcb(const uint8_t*) override { return DosResult::failure(0xFF); }
  DosResult get_attributes(const char*) override { return DosResult::failure(code); }
  // Open, create, the attribute query and the temporary file all fail with the same code, so the
  // message does not depend on which of them a save or load calls first.
  DosResult create_temp(char*, uint16_t) override { return DosResult::failure(code); }
  uint16_t code;
};

struct CodeCase {
  uint16_t code;
  const char* text;
};

TEST_F(LoadSave, EachErrorCodeShowsItsMessageInTheBandAndWaitsForAKey) {
  // Codes 1 to 5 have texts of their own. The other codes tried here, up to 0xFFFF, share the text
  // of code 6.
  const CodeCase cases[] = {
      {1, "Invalid function was called"},
      {2, "File not found"},
      {3, "Path not found"},
      {4, "Too many files open"},
      {5, "Access denied"},
      {6, "Invalid handle"},
      {12, "Invalid handle"},
      {18, "Invalid handle"},
      {0xFFFF, "Invalid handle"},
  };
  for (const CodeCase& c : cases) {
    for (const char* keys : {"kname.bin<Enter>", "jname.bin<Enter>"}) {
      // A rig of its own for each key string keeps the message and count of one case out of the
      // next.
      Rig r;
      RefusingFiles refusing(c.code);
      r.files = &refusing;
      r.prog.P.BUFSIZE = 0x4000;
      r.run(keys);
      EXPECT_EQ(message(r), c.text) << keys << " code " << c.code;
      EXPECT_EQ(r.attr(5, 0), 0x04) << "the red message band";
      EXPECT_EQ(r.prog.P.BUFSIZE, 0x4000);
      EXPECT_EQ(r.pc.video.cursor_row, 5) << "the key wait follows the message at once";
    }
  }
  Rig r;
  RefusingFiles refusing(2);
  r.files = &refusing;
  // The z answers the key wait; the menu must then be back as it was.
  r.run("jname.bin<Enter>z");
  EXPECT_EQ(r.screen(), golden("main_menu.screen")) << "the key is taken by the wait, not the menu";
}

struct HostErrorCase {
  const char* keys;
  const char* text;
};

TEST_F(LoadSave, HostFailuresOfOpenAndCreateShowTheirDosMessages) {
  fs::create_directory("adir");
  write_file("ro.bin", pattern_bytes(10, 1));
  fs::permissions("ro.bin", fs::perms::owner_read);
  // A socket in the file system exists but cannot be opened: the host answers with an error that
  // is neither a missing file nor a refused access, which leads to the fallback text. The relative
  // path puts it in the scratch directory.
  const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strcpy(addr.sun_path, "sock");
  ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  const HostErrorCase cases[] = {
      {"kmissing.bin<Enter>", "File not found"},
      {"knodir\\x.bin<Enter>", "Path not found"},
      {"k<Enter>", "Path not found"},
      {"kadir<Enter>", "Access denied"},
      {"ksock<Enter>", "Invalid handle"},
      {"j<Enter>", "Path not found"},
      {"jnodir\\x.bin<Enter>", "Path not found"},
      {"jadir<Enter>", "Access denied"},
      {"jRO.BIN<Enter>", "Access denied"},
  };
  for (const HostErrorCase& c : cases) {
    Rig r;
    HostFiles files;
    r.files = &files;
    r.run(c.keys);
    EXPECT_EQ(message(r), c.text) << c.keys;
  }
  // On the host a rename may replace a read-only file if the directory is writable, so a save has
  // to refuse this itself.
  EXPECT_EQ(read_file("ro.bin"), pattern_bytes(10, 1)) << "a read-only file is not replaced";
  EXPECT_EQ(names_in("."), (std::set<std::string>{"adir", "ro.bin", "sock"}));
  close(sock);
}

TEST_F(LoadSave, TooManyOpenFilesIsReportedForTheLoadAndTheSave) {
  write_file("held.bin", {});
  // Opens the one empty file until the handle table of host is full and closes none of them. The
  // load and the save then both fail for want of a handle, and the save must not leave new.bin
  // behind.
  for (std::size_t i = 0; i < HostFiles::kHandles; ++i) ASSERT_TRUE(host.open("held.bin", 0).ok());
  rig.run("kheld.bin<Enter>");
  EXPECT_EQ(message(rig), "Too many files open");
  rig.run("jnew.bin<Enter>");
  EXPECT_EQ(message(rig), "Too many files open");
  EXPECT_FALSE(fs::exists("new.bin"));
}

// ---- A save or load that fails half-way loses nothing.

struct FaultCase {
  const char* what;
  // Sets the fault on the wrapper before the keys run; what it does not touch goes on to the real
  // host files.
  void (*arm)(FaultyFiles&);
  const char* says = "Write error - file not saved";
};

TEST_F(LoadSave, ASaveThatFailsAfterTheCreateKeepsTheOldFileAndSaysSo) {
  // The short write is reported as a success with 1000 bytes, so the save must compare the count
  // with the 0x2000 it asked for. A write error lets half of the bytes through first. A close
  // error comes only after the real close, so the handle is free by then. Among the rename faults,
  // the code picks the message: 5 and kDosWriteFault have their own, the others share the general
  // one.
  const FaultCase cases[] = {
      {"a short write (disk full)", [](FaultyFiles& f) { f.write_limit = 1000; }},
      {"a write error", [](FaultyFiles& f) { f.write_error = 31; }},
      {"a close error", [](FaultyFiles& f) { f.close_error = 31; }},
      {"a failed rename", [](FaultyFiles& f) { f.rename_error = 31; }},
      {"a disk full at the rename", [](FaultyFiles& f) { f.rename_error = kDosDiskFull; }},
      // A new name in a directory that may not be written: what a create there would say.
      {"a refused rename", [](FaultyFiles& f) { f.rename_error = 5; }, "Access denied"},
      // Written in place, failed, and the old contents could not be put back: said so.
      {"a write fault", [](FaultyFiles& f) { f.rename_error = kDosWriteFault; },
       "Write error - file damaged"},
  };
  const auto old_contents = pattern_bytes(3000, 9);
  for (const FaultCase& c : cases) {
    // Covers both a save over an existing file and one under a new name. In either case old.bin
    // must keep its 3000 bytes, and neither new.bin nor a temporary file may remain.
    for (const char* name : {"old.bin", "new.bin"}) {
      write_file("old.bin", old_contents);
      Rig r;
      HostFiles files;
      FaultyFiles faulty(files);
      c.arm(faulty);
      r.files = &faulty;
      fill_buffer(r.prog, 1);
      r.run(std::string("j") + name + "<Enter>");
      EXPECT_EQ(message(r), c.says) << c.what << ", " << name;
      EXPECT_EQ(r.attr(5, 0), 0x04);
      EXPECT_EQ(r.pc.video.cursor_row, 5) << "waiting for a key";
      EXPECT_EQ(read_file("old.bin"), old_contents) << c.what;
      EXPECT_EQ(names_in("."), (std::set<std::string>{"old.bin"})) << c.what << ": no stray file";
    }
  }
}

TEST_F(LoadSave, ALoadWhoseReadFailsLeavesTheBufferAndTheCount) {
  write_file("in.bin", pattern_bytes(0x2000, 4));
  FaultyFiles faulty(host);
  // The wrapper still delivers half of the bytes before it fails. As seeds 4 and 8 give different
  // patterns, a load that read straight into BUFFER and stopped there would be caught by the
  // comparison below.
  faulty.read_error = 31;
  rig.files = &faulty;
  rig.prog.P.BUFSIZE = 0x4000;
  fill_buffer(rig.prog, 8);
  const auto before = rig.prog.BUFFER;
  rig.run("kin.bin<Enter>");
  EXPECT_EQ(message(rig), "Read error - memory not changed");
  EXPECT_EQ(rig.prog.BUFFER, before);
  // The count differs from the file's 0x2000 bytes, so a load that set it before noticing the
  // failure would show here.
  EXPECT_EQ(rig.prog.P.BUFSIZE, 0x4000);
}

}  // namespace
}  // namespace eprom::testing
