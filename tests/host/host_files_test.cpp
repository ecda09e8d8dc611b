/*
 * Checks what a DOS program sees when its file calls land on real host files: the error codes,
 * names matched and shortened to the 8+3 form, handles, searches, temporary files and renames. The
 * table-driven tests call plain functions on plain values. Tests of the fixture share one binding
 * and one search record inside a scratch directory: they set files up through the host, use them
 * through the binding under DOS spellings, and look at the directory through the host again, so
 * that the binding does not vouch for itself. Order counts in the searches: the record is set
 * first, find_first starts, and find_next goes on from there. The folder tests change one
 * directory step by step and ask after each step what the kept names say.
 */
#include "host/files/host_files.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <set>
#include <string>

#include "files/scratch.h"
#include "host/files/dos_errors.h"
#include "host/files/dos_names.h"
#include "host/files/folder_names.h"

namespace eprom::testing {
namespace {

namespace fs = std::filesystem;

// ---- The error codes the program sees for host errors.

struct ErrnoCase {
  int host_error;
  uint16_t code;  // 0: any code outside 1 to 5
};

TEST(HostErrors, MapOntoTheDosCodesTheProgramNames) {
  // The first two rows of the table want an exact code; of the last row it is only asked that the
  // code be none of 1 to 5.
  const ErrnoCase cases[] = {
      {ENOENT, 2}, {ENOTDIR, 3}, {ENAMETOOLONG, 3}, {EMFILE, 4}, {ENFILE, 4},
      {EACCES, 5}, {EPERM, 5},   {EROFS, 5},        {EISDIR, 5}, {EBADF, 6},
      {EIO, 0},    {ENOSPC, 0},  {EFBIG, 0},        {EINVAL, 0}, {ENXIO, 0},
  };
  for (const ErrnoCase& c : cases) {
    const uint16_t code = dos_error_of(c.host_error);
    if (c.code != 0) {
      EXPECT_EQ(code, c.code) << std::strerror(c.host_error);
    } else {
      // A code from 1 to 5 would pass one failure off as another: a full disk (ENOSPC) answered
      // with 2 would read as a missing file.
      EXPECT_TRUE(code < 1 || code > 5) << std::strerror(c.host_error) << " gave " << code;
    }
  }
  // The table is walked back through the lookup. If a host error stood in two rows with different
  // codes, the lookup could give only one of them and the other row would fail here.
  for (const HostErrorCode& row : host_error_table()) {
    EXPECT_EQ(dos_error_of(row.host_error), row.dos_code) << "every row is reachable";
  }
}

// ---- Names in the 8+3 form.

struct MatchCase {
  const char* pattern;
  const char* name;
  bool match;
};

TEST(DosNames, WildcardsFollowTheDosRulesOnTheEightPlusThreeForm) {
  // A pattern without a dot has a blank extension, so "*" takes README but not X.BIN. A "?" also
  // matches the blank that pads a short name, so "A?.*" takes A.ROM. A "*" fills the rest of its
  // field and what follows it there is lost, so "B*X.*" asks no more than a leading B.
  const MatchCase cases[] = {
      {"*.*", "X.BIN", true},
      {"*.*", "README", true},
      {"*", "README", true},
      {"*", "X.BIN", false},
      {"*.BIN", "x.bin", true},
      {"*.BIN", "X.BINX", true},
      {"*.BIN", "X.ROM", false},
      {"A?.*", "A.ROM", true},
      {"A?.*", "AB.ROM", true},
      {"A?.*", "ABC.ROM", false},
      {"a*.b?n", "ALPHA.BIN", true},
      {"B*X.*", "BOX.BIN", true},
      {"????????.???", "ABCDEFGH.IJK", true},
      {"?.BIN", "AB.BIN", false},
      {"bios.bin", "BIOS.BIN", true},
      {"BIOS", "BIOS.BIN", false},
      {"BIOS.", "BIOS", true},
      {"*.", "README", true},
      {"*.", "X.BIN", false},
      {"DATA.*", "DATA", true},
  };
  for (const MatchCase& c : cases) {
    // Pattern and name both go through to_template, so case, padding and cutting are settled
    // before the comparison. X.BINX becomes X with the extension BIN, which is why "*.BIN" finds
    // it.
    EXPECT_EQ(dosname::matches(dosname::to_template(c.pattern), dosname::to_template(c.name)),
              c.match)
        << c.pattern << " against " << c.name;
  }
  // "*" fills its field; a name longer than its field is cut, as the DOS parser cuts it.
  EXPECT_EQ(std::string(dosname::to_template("A*.B*").data(), 11), "A???????B??");
  // The template has 11 places, 8 for the name and 3 for the extension, with no dot between them.
  EXPECT_EQ(std::string(dosname::to_template("longfilename.text").data(), 11), "LONGFILETEX");
}

struct ListedCase {
  // The two lists run in parallel: listed[i] is the DOS name of host[i], whatever order the
  // numbers were given in.
  std::vector<std::string> host;
  std::vector<std::string> listed;
};

TEST(DosNames, NamesThatDoNotFitAreListedUnderUniqueShortAliases) {
  // A name that fits keeps its own spelling, lower case included; the others get an upper-case
  // alias. Numbers follow the sorted host names, not the order given: "longfile-two.text" sorts
  // before "longfilename.text" ('-' comes before 'n') and so takes ~1. Only the whole alias must
  // be unique, so ~1.TEX and ~1.TXT may stand side by side.
  const ListedCase cases[] = {
      {{"bios.bin", "A.ROM", "x"}, {"bios.bin", "A.ROM", "x"}},
      {{"longfilename.text"}, {"LONGFI~1.TEX"}},
      {{"longfilename.text", "longfile-two.text"}, {"LONGFI~2.TEX", "LONGFI~1.TEX"}},
      {{"longfilename.text", "longfilename.txt2"}, {"LONGFI~1.TEX", "LONGFI~1.TXT"}},
      {{"my rom.bin"}, {"MYROM~1.BIN"}},
      {{"a.b.c"}, {"AB~1.C"}},
      {{"name.html"}, {"NAME~1.HTM"}},
      {{"abcdefghi"}, {"ABCDEF~1"}},
      {{"x+y=z.bin"}, {"X_Y_Z~1.BIN"}},
      {{".profile"}, {"PROFIL~1"}},
      {{"trailing."}, {"TRAILI~1"}},
      {{"BIOS.BIN", "bios.bin"}, {"BIOS.BIN", "BIOS~1.BIN"}},
      // An alias never takes a name that a file already has.
      {{"longfilename.tex", "LONGFI~1.TEX"}, {"LONGFI~2.TEX", "LONGFI~1.TEX"}},
  };
  for (const ListedCase& c : cases) {
    EXPECT_EQ(dosname::listed_names(c.host), c.listed) << c.host.front();
  }
  std::vector<std::string> many;
  // Sorted, the names run longname0, longname1, longname10, longname2 and on to longname9. So the
  // one at index 10 comes third and gets ~3, and the one at index 9 comes last and gets ~11, for
  // which the beginning shrinks from six letters to five.
  for (int i = 0; i < 11; ++i) many.push_back("longname" + std::to_string(i) + ".txt");
  const auto listed = dosname::listed_names(many);
  EXPECT_EQ(listed[0], "LONGNA~1.TXT");
  EXPECT_EQ(listed[10], "LONGNA~3.TXT") << "numbered in the order of the host names";
  EXPECT_EQ(listed[9], "LONGN~11.TXT") << "the number grows into the name, never past 8";
  EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()).size(), listed.size());
  for (const auto& name : listed) EXPECT_TRUE(dosname::fits_8_3(name)) << name;
  // Two beginnings that part at the sixth character meet once the number takes two digits.
  std::vector<std::string> two;
  // Even places hold the "romdua" names and odd ones the "romdub" names, so place 16 is the ninth
  // "romdua" name. Up to ~9 the six letters keep the two groups apart; from ~10 on both are cut to
  // ROMDU. The first group takes ~10 to ~12, so the tenth "romdub" name, at place 19, has to go on
  // to ~13.
  for (int i = 0; i < 12; ++i) {
    two.push_back("romdua" + std::to_string(100 + i) + ".bin");
    two.push_back("romdub" + std::to_string(100 + i) + ".bin");
  }
  const auto met = dosname::listed_names(two);
  EXPECT_EQ(met[16], "ROMDUA~9.BIN");
  EXPECT_EQ(met[17], "ROMDUB~9.BIN");
  EXPECT_EQ(met[22], "ROMDU~12.BIN");
  EXPECT_EQ(met[19], "ROMDU~13.BIN") << "the second beginning finds ~10 to ~12 taken";
  EXPECT_EQ(std::set<std::string>(met.begin(), met.end()).size(), met.size());
}

// ---- The binding on real files.

class HostFilesTest : public ::testing::Test {
 protected:
  // Gives only the error, 0 for success. The handle is closed at once, so a test may try many
  // names without using up the handles.
  uint16_t open_code(const std::string& name, uint8_t access = 0) {
    const DosResult r = files.open(name.c_str(), access);
    if (r.ok()) files.close(static_cast<uint16_t>(r.value));
    return r.error;
  }
  // Contents and failure come back as one string, "error N" for a failed open, so a table can
  // expect either in one column. It reads once, 256 bytes at most: a longer file would come back
  // cut.
  std::string read_all(const std::string& name) {
    const DosResult r = files.open(name.c_str(), 0);
    if (!r.ok()) return "error " + std::to_string(r.error);
    char data[256] = {};
    const DosResult got =
        files.read(static_cast<uint16_t>(r.value), reinterpret_cast<uint8_t*>(data), sizeof data);
    files.close(static_cast<uint16_t>(r.value));
    return std::string(data, got.value);
  }
  // Writes through the host, past the binding, so the name gets exactly the spelling given and the
  // binding is not told of the file.
  void put(const fs::path& name, const std::string& text) {
    write_file(name, std::vector<uint8_t>(text.begin(), text.end()));
  }
  // The found names of a search, in order.
  std::vector<std::string> find_all(const std::string& pattern, uint16_t attribute = 0) {
    std::vector<std::string> names;
    // Each search sets the record anew. After the loop it still holds the last file found, which
    // lets a test look at that file's attribute once the list is back.
    files.set_dta(dta);
    for (DosResult r = files.find_first(pattern.c_str(), attribute); r.ok();
         r = files.find_next()) {
      names.emplace_back(reinterpret_cast<const char*>(dta + kFindName));
    }
    return names;
  }

  // Declared before the binding, so the scratch directory stands before the binding is made and
  // goes only after the binding has been destroyed.
  WorkingScratchDir scratch;
  HostFiles files;
  // Longer than a find record, so a test can see whether the bytes behind the record stay
  // untouched.
  uint8_t dta[60] = {};
};

TEST_F(HostFilesTest, DosNamesReachHostFilesWhateverTheSeparatorDriveOrCase) {
  fs::create_directories("Roms/Old");
  put("Roms/Old/Bios.Bin", "old bios");
  put("data.bin", "data");
  const std::string abs = "C:" + scratch.path().string();
  struct Case {
    std::string name;
    std::string content;  // or "error N"
  };
  // The errors depend on which part of the path fails. A missing last part gives 2; a missing
  // folder, or a file used as one ("data.bin\x"), gives 3. A path with no last part (empty, a bare
  // drive, a closing backslash) gives 3 as well, and a directory opened as a file gives 5.
  const Case cases[] = {
      {"Roms/Old/Bios.Bin", "old bios"},
      {"ROMS\\OLD\\BIOS.BIN", "old bios"},
      {"roms/old\\bios.bin", "old bios"},
      {"c:roms\\old\\bios.bin", "old bios"},
      {"C:DATA.BIN", "data"},
      {abs + "\\ROMS\\OLD\\BIOS.BIN", "old bios"},
      {".\\roms\\..\\DATA.BIN", "data"},
      {"missing.bin", "error 2"},
      {"roms\\missing.bin", "error 2"},
      {"nodir\\data.bin", "error 3"},
      {"data.bin\\x", "error 3"},
      {"", "error 3"},
      {"C:", "error 3"},
      {"roms\\", "error 3"},
      {"roms", "error 5"},
  };
  for (const Case& c : cases) EXPECT_EQ(read_all(c.name), c.content) << '"' << c.name << '"';
}

// Both names fit the 8+3 form but are one name to DOS, so only one can be listed as it is and the
// other needs an alias. Opening looks for the exact host spelling first, which keeps both files
// within reach.
TEST_F(HostFilesTest, AnExactNameWinsOverOneThatDiffersInCase) {
  put("rom.bin", "lower");
  put("ROM.BIN", "upper");
  EXPECT_EQ(read_all("rom.bin"), "lower");
  EXPECT_EQ(read_all("ROM.BIN"), "upper");
  EXPECT_EQ(find_all("*.*"), (std::vector<std::string>{"ROM.BIN", "ROM~1.BIN"}));
  EXPECT_EQ(read_all("ROM~1.BIN"), "lower") << "the alias leads to the second file";
  EXPECT_EQ(read_all("Rom.Bin"), "upper") << "of two names alike but for case, the one listed "
                                             "as it is";
}

TEST_F(HostFilesTest, ACreateOverACaseVariantEmptiesThatFileInsteadOfMakingAnother) {
  // Longer than what is written below: if the create opened the file without emptying it, "new
  // contents" would be read back.
  put("bios.bin", "old contents");
  const DosResult r = files.create("BIOS.BIN", 0);
  ASSERT_TRUE(r.ok());
  const uint16_t h = static_cast<uint16_t>(r.value);
  EXPECT_EQ(files.write(h, reinterpret_cast<const uint8_t*>("new"), 3).value, 3u);
  EXPECT_TRUE(files.close(h).ok());
  EXPECT_EQ(names_in("."), (std::set<std::string>{"bios.bin"}));
  EXPECT_EQ(read_all("bios.bin"), "new");
}

// Root may write a file whatever its mode, so when the tests run as root the refusals have to come
// from the binding's own look at the permissions.
TEST_F(HostFilesTest, ReadOnlyFilesAreReadAndListedButNeverChanged) {
  put("keep.bin", "keep");
  fs::permissions("keep.bin", fs::perms::owner_read | fs::perms::group_read);
  EXPECT_EQ(open_code("keep.bin", 0), 0);
  EXPECT_EQ(open_code("keep.bin", 1), kDosAccessDenied);
  EXPECT_EQ(files.create("KEEP.BIN", 0).error, kDosAccessDenied);
  // On the host, removing a file depends on the permissions of its directory, not on its own, so a
  // plain unlink would succeed here. The DOS rule has to be kept by the binding.
  EXPECT_EQ(files.delete_file("keep.bin").error, kDosAccessDenied);
  EXPECT_EQ(files.get_attributes("keep.bin").value & kAttrReadOnly, kAttrReadOnly);
  EXPECT_EQ(find_all("*.*"), (std::vector<std::string>{"keep.bin"}));
  EXPECT_EQ(dta[kFindAttribute] & kAttrReadOnly, kAttrReadOnly);
  // A file control block: the drive byte (0 for the current one), then the name padded with blanks
  // to 8 and the extension to 3, without a dot.
  const uint8_t fcb[12] = {0, 'K', 'E', 'E', 'P', ' ', ' ', ' ', ' ', 'B', 'I', 'N'};
  EXPECT_FALSE(files.delete_fcb(fcb).ok());
  EXPECT_EQ(read_all("keep.bin"), "keep");
}

// A plain open of a pipe for reading waits until a writer comes. If the kind of file were not
// dealt with first, this test would hang instead of failing.
TEST_F(HostFilesTest, OnlyRegularFilesOpenAndNoPipeCanHangTheOpen) {
  fs::create_directory("dir");
  ASSERT_EQ(mkfifo("pipe", 0644), 0);
  EXPECT_EQ(open_code("dir"), kDosAccessDenied);
  EXPECT_EQ(open_code("pipe"), kDosAccessDenied);
  EXPECT_EQ(files.create("dir", 0).error, kDosAccessDenied);
  EXPECT_EQ(files.delete_file("dir").error, kDosAccessDenied);
  EXPECT_TRUE(fs::exists("dir"));
}

TEST_F(HostFilesTest, ASearchOfAttributeZeroListsOrdinaryFilesOnlySortedByName) {
  put("zeta.bin", "z");
  put("Alpha.BIN", "a");
  put("beta", "b");
  put(".hidden", "h");
  put("longfilename.text", "l");
  fs::create_directory("subdir");
  ASSERT_EQ(mkfifo("fifo", 0644), 0);
  fs::create_symlink("beta", "link");
  fs::create_symlink("nowhere", "dangling");
  const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strcpy(addr.sun_path, "sock");
  // Binding the socket is what makes its entry in the directory, one more kind of file that the
  // search has to leave out.
  ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  // The order ignores case: by bytes, LONGFI~1.TEX would come before beta. A link counts as what
  // it leads to, so "link" is listed and "dangling" is not.
  EXPECT_EQ(find_all("*.*"),
            (std::vector<std::string>{"Alpha.BIN", "beta", "link", "LONGFI~1.TEX", "zeta.bin"}));
  EXPECT_EQ(find_all("*"), (std::vector<std::string>{"beta", "link"}));
  EXPECT_EQ(find_all("*.BIN"), (std::vector<std::string>{"Alpha.BIN", "zeta.bin"}));
  // The attribute bits add to the ordinary files and do not replace them. The hidden file is
  // sorted under its alias, among the h names, and not under its leading dot. The pipe, the socket
  // and the dangling link stay out even so.
  EXPECT_EQ(find_all("*.*", kAttrDirectory | kAttrHidden),
            (std::vector<std::string>{"Alpha.BIN", "beta", "HIDDEN~1", "link", "LONGFI~1.TEX",
                                      "subdir", "zeta.bin"}));
  EXPECT_TRUE(find_all("*.ROM").empty());
  EXPECT_EQ(files.find_first("*.ROM", 0).error, kDosNoMoreFiles);
  // A search that finds nothing and one whose path is no good are told apart: "*.ROM" above ends
  // with no more files, while an empty name or a missing folder is a path error.
  EXPECT_EQ(files.find_first("", 0).error, kDosPathNotFound);
  EXPECT_EQ(files.find_first("nodir\\*.*", 0).error, kDosPathNotFound);
  close(sock);
}

TEST_F(HostFilesTest, AFileRemovedDuringASearchIsPassedOver) {
  // Each file holds its own name, 5 bytes, which is the size looked for in the record.
  for (const char* name : {"a.bin", "b.bin", "c.bin"}) put(name, name);
  files.set_dta(dta);
  ASSERT_TRUE(files.find_first("*.*", 0).ok());
  EXPECT_STREQ(reinterpret_cast<const char*>(dta + kFindName), "a.bin");
  // The file goes after the search has begun, so a list made by find_first is not enough: the file
  // has to be looked at again when its turn comes.
  fs::remove("b.bin");
  ASSERT_TRUE(files.find_next().ok());
  EXPECT_STREQ(reinterpret_cast<const char*>(dta + kFindName), "c.bin");
  EXPECT_EQ(dta[kFindSize], 5) << "the record is of the file handed out";
  EXPECT_EQ(files.find_next().error, kDosNoMoreFiles);
}

// The binding may remember the names of a folder, but others can change the folder meanwhile. A
// remembered "not there" would make the save create BIOS.BIN beside bios.bin, leaving two files
// that are one name to DOS.
TEST_F(HostFilesTest, ACaseVariantMadeBehindTheBindingsBackIsFoundByTheNextSave) {
  put("data.bin", "data");
  EXPECT_EQ(files.get_attributes("BIOS.BIN").error, kDosFileNotFound);  // the folder is known
  put("bios.bin", "made since");
  EXPECT_EQ(read_all("BIOS.BIN"), "made since");
  char temp[64] = "";
  const DosResult made = files.create_temp(temp, 0);
  ASSERT_TRUE(made.ok());
  files.write(static_cast<uint16_t>(made.value), reinterpret_cast<const uint8_t*>("new"), 3);
  files.close(static_cast<uint16_t>(made.value));
  ASSERT_TRUE(files.rename(temp, "BIOS.BIN").ok());
  EXPECT_EQ(names_in("."), (std::set<std::string>{"bios.bin", "data.bin"}))
      << "the file of that name but for case took the image";
  EXPECT_EQ(read_all("bios.bin"), "new");
  fs::rename("bios.bin", "Bios.Bin");
  EXPECT_EQ(read_all("BIOS.BIN"), "new") << "renamed behind its back";
  fs::remove("Bios.Bin");
  EXPECT_EQ(files.get_attributes("BIOS.BIN").error, kDosFileNotFound) << "removed behind its back";
}

// What the kept names of a folder say of "rom.bin" after each change made to the folder.
TEST(FolderNames, EveryChangeToAKeptFolderIsHeard) {
  WorkingScratchDir scratch;
  fs::create_directories("sub");
  fs::create_directories("far");
  // One object serves all the steps, so each answer after the first is tested against whatever it
  // kept from the steps before.
  hostpath::FolderNames kept;
  struct Step {
    const char* change;
    std::function<void()> make;
    std::set<std::string> alike;
  };
  // The steps build on each other and cannot be reordered: "moved out" leaves only Rom.Bin, and
  // "moved in" brings the other file back as ROM.BIN. What counts is the name and not what it
  // stands for, so a link leading nowhere and a directory are reported too.
  const Step steps[] = {
      {"none yet", [] {}, {}},
      {"made", [] { write_file("ROM.bin", {}); }, {"ROM.bin"}},
      {"another but for case", [] { write_file("rom.BIN", {}); }, {"ROM.bin", "rom.BIN"}},
      {"renamed within", [] { fs::rename("ROM.bin", "Rom.Bin"); }, {"Rom.Bin", "rom.BIN"}},
      {"moved out", [] { fs::rename("rom.BIN", "far/rom.BIN"); }, {"Rom.Bin"}},
      {"moved in", [] { fs::rename("far/rom.BIN", "ROM.BIN"); }, {"ROM.BIN", "Rom.Bin"}},
      {"a link made",
       [] { fs::create_symlink("nowhere", "rom.bin"); },
       {"ROM.BIN", "Rom.Bin", "rom.bin"}},
      {"removed",
       [] {
         fs::remove("ROM.BIN");
         fs::remove("Rom.Bin");
         fs::remove("rom.bin");
       },
       {}},
      {"a directory of the name", [] { fs::create_directory("Rom.bin"); }, {"Rom.bin"}},
  };
  for (const Step& step : steps) {
    step.make();
    std::vector<std::string> alike;
    // The empty path stands for the current directory. The answer comes in no promised order, so
    // it is compared as a set.
    ASSERT_TRUE(kept.alike("", "rom.bin", alike)) << step.change;
    EXPECT_EQ(std::set<std::string>(alike.begin(), alike.end()), step.alike) << step.change;
    std::vector<std::string> elsewhere;
    ASSERT_TRUE(kept.alike("sub", "rom.bin", elsewhere));
    EXPECT_TRUE(elsewhere.empty()) << "another folder is kept apart: " << step.change;
  }
}

TEST(FolderNames, AFolderMadeAnewOrGivenUpForOthersIsReadAgain) {
  WorkingScratchDir scratch;
  hostpath::FolderNames kept;
  // The same vector is used for every call. It still holds ROM.BIN from d0 when d1 is asked for,
  // and must then hold Rom.Bin alone, so the call has to replace what it finds there.
  std::vector<std::string> alike;
  const auto folder = [](std::size_t i) { return "d" + std::to_string(i); };
  // The "<=" makes one folder more than can be kept, so that one has to be given up.
  for (std::size_t i = 0; i <= hostpath::FolderNames::kMostFolders; ++i) {
    fs::create_directory(folder(i));
    ASSERT_TRUE(kept.alike(folder(i), "rom.bin", alike));
    EXPECT_TRUE(alike.empty());
  }
  write_file("d0/ROM.BIN", {});
  ASSERT_TRUE(kept.alike("d0", "rom.bin", alike));
  EXPECT_EQ(alike, std::vector<std::string>{"ROM.BIN"}) << "the folder that gave way";
  // The path stays the same but the directory behind it is another one: whatever was tied to the
  // old directory says nothing of files made in the new.
  fs::remove_all("d1");
  fs::create_directory("d1");
  write_file("d1/Rom.Bin", {});
  ASSERT_TRUE(kept.alike("d1", "rom.bin", alike));
  EXPECT_EQ(alike, std::vector<std::string>{"Rom.Bin"}) << "a new folder under the old path";
  // A folder that is not there gives false, unlike an empty one, which gives true and no names.
  EXPECT_FALSE(kept.alike("gone", "rom.bin", alike));
}

TEST_F(HostFilesTest, TheFindRecordHasTheDosLayout) {
  fs::create_directory("Sub");
  // 300 bytes need two bytes of the size field: 300 is 1 * 256 + 44, so a size stored in the low
  // byte alone would read as 44.
  put("Sub/Rom.Bin", std::string(300, 'x'));
  files.set_dta(dta);
  // Filled with a known byte, so that a write past the end of the record shows below.
  std::memset(dta, 0x20, sizeof dta);
  ASSERT_TRUE(files.find_first("a:sub\\r*.b?n", 0).ok());
  EXPECT_EQ(dta[kFindDrive], 1) << "drive A:";
  EXPECT_EQ(std::string(reinterpret_cast<char*>(dta + kFindTemplate), 11), "R???????B?N");
  EXPECT_EQ(dta[kFindAttribute], kAttrArchive);
  EXPECT_EQ(dta[kFindSize] | (dta[kFindSize + 1] << 8), 300);
  // The name keeps its host spelling and ends with a zero byte. The length 8 is given on both
  // sides so that the zero is compared too.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(dta + kFindName), 8), std::string("Rom.Bin\0", 8));
  EXPECT_NE(dta[kFindDate] | (dta[kFindDate + 1] << 8), 0) << "the date of the file";
  EXPECT_EQ(dta[kFindRecordBytes], 0x20) << "nothing beyond the record is written";
  ASSERT_TRUE(files.find_first("SUB\\ROM.BIN", 0).ok());
  EXPECT_EQ(dta[kFindDrive], 3) << "no drive given: the one tree is C:";
  EXPECT_EQ(std::string(reinterpret_cast<char*>(dta + kFindTemplate), 11), "ROM     BIN");
}

TEST_F(HostFilesTest, AliasesLeadBackToTheirFileInOpenFindAndDelete) {
  put("longfilename.text", "long");
  put("my rom.bin", "blank");
  EXPECT_EQ(read_all("LONGFI~1.TEX"), "long");
  EXPECT_EQ(read_all("myrom~1.bin"), "blank");
  EXPECT_EQ(find_all("LONGFI~1.TEX"), (std::vector<std::string>{"LONGFI~1.TEX"}));
  // As a template the full name is cut to LONGFILE.TEX, which does not match the alias
  // LONGFI~1.TEX. The search therefore has to compare the host name as well as the listed one.
  EXPECT_EQ(find_all("longfilename.text"), (std::vector<std::string>{"LONGFI~1.TEX"}))
      << "the host name typed in full finds the file too";
  fs::create_directory("long directory");
  put("long directory/x.bin", "inside");
  EXPECT_EQ(read_all("LONGDI~1\\X.BIN"), "inside") << "directories go by alias too";
  EXPECT_EQ(find_all("longdi~1\\*.*"), (std::vector<std::string>{"x.bin"}));
  EXPECT_TRUE(files.delete_file("MYROM~1.BIN").ok());
  ASSERT_TRUE(files.find_first("LONGFI~1.TEX", 0).ok());
  // The find record is handed over as a file control block: it carries the drive and the 11
  // characters of the name searched for, here the alias, so the deletion must follow the alias to
  // the long name.
  EXPECT_TRUE(files.delete_fcb(dta).ok());
  EXPECT_EQ(names_in("."), (std::set<std::string>{"long directory"}));
}

// A file control block has room for a drive and a name but not for a path, so the file of the same
// name in "sub" must survive.
TEST_F(HostFilesTest, DeleteByFileControlBlockRemovesWhatTheNameMatchesInTheCurrentDirectory) {
  put("a1.bin", "");
  put("a2.bin", "");
  put("b1.bin", "");
  fs::create_directory("sub");
  put("sub/a1.bin", "");
  const uint8_t one[12] = {0, 'A', '1', ' ', ' ', ' ', ' ', ' ', ' ', 'B', 'I', 'N'};
  EXPECT_TRUE(files.delete_fcb(one).ok());
  EXPECT_EQ(names_in("."), (std::set<std::string>{"a2.bin", "b1.bin", "sub"}));
  EXPECT_TRUE(fs::exists("sub/a1.bin"));
  // Calls by control block report any failure as 0xFF and not by one of the error codes of the
  // handle calls.
  EXPECT_EQ(files.delete_fcb(one).error, 0xFF) << "nothing left to delete";
  // Drive 3 is C:, the same tree as the current drive. The "?" takes the 2 of a2.bin, and the
  // blanks after it would keep out a longer name.
  const uint8_t wild[12] = {3, 'A', '?', ' ', ' ', ' ', ' ', ' ', ' ', 'B', 'I', 'N'};
  EXPECT_TRUE(files.delete_fcb(wild).ok());
  EXPECT_EQ(names_in("."), (std::set<std::string>{"b1.bin", "sub"}));
}

TEST_F(HostFilesTest, HandlesRunOutAtTheDosLimitAndBadOnesAreRefused) {
  put("f.bin", "f");
  std::vector<uint16_t> held;
  // Each open of the same file takes a handle of its own, so one file is enough to use them all
  // up.
  for (std::size_t i = 0; i < HostFiles::kHandles; ++i) {
    const DosResult r = files.open("f.bin", 0);
    ASSERT_TRUE(r.ok()) << i;
    held.push_back(static_cast<uint16_t>(r.value));
  }
  EXPECT_EQ(files.open("f.bin", 0).error, kDosTooManyOpenFiles);
  // The free handle has to be found before the disk is touched; otherwise the refused call would
  // leave an empty file behind.
  EXPECT_EQ(files.create("g.bin", 0).error, kDosTooManyOpenFiles);
  EXPECT_FALSE(fs::exists("g.bin")) << "a refused create makes no file";
  EXPECT_TRUE(files.close(held.back()).ok());
  EXPECT_EQ(files.close(held.back()).error, kDosInvalidHandle);
  // The handle closed above can be used again, and this helper gives it back.
  EXPECT_EQ(open_code("f.bin"), 0);
  uint8_t byte = 0;
  EXPECT_EQ(files.read(99, &byte, 1).error, kDosInvalidHandle);
  EXPECT_EQ(files.write(0, &byte, 1).error, kDosInvalidHandle);
  // One handle is free at this point, so the refusal is for the access code 3 and not for want of
  // handles. Codes 0 to 2 are read, write and both.
  EXPECT_EQ(files.open("f.bin", 3).error, kDosInvalidAccessCode);
}

TEST_F(HostFilesTest, ATempFileIsUnlistedAndARenameReplacesTheTargetKeepingItsPermissions) {
  fs::create_directory("Sub");
  put("Sub/Target.Bin", "old");
  fs::permissions("Sub/Target.Bin", fs::perms::owner_read | fs::perms::owner_write);
  // Narrower than a new file usually gets, so permissions taken from the temporary file and not
  // from the target would show after the rename.
  char path[64] = "SUB\\";
  // The buffer goes in holding the directory with its closing backslash and comes back with the
  // new name added, so it needs that much room to spare.
  const DosResult r = files.create_temp(path, 0);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(std::string(path).rfind("SUB\\", 0), 0u);
  // The room includes the closing zero, which strlen does not count: hence 4 for "SUB\" plus the
  // room less 1.
  EXPECT_LE(std::strlen(path), 4 + kTempNameRoom - 1);
  EXPECT_EQ(
      files.write(static_cast<uint16_t>(r.value), reinterpret_cast<const uint8_t*>("new"), 3).value,
      3u);
  EXPECT_TRUE(files.close(static_cast<uint16_t>(r.value)).ok());
  EXPECT_EQ(find_all("sub\\*.*"), (std::vector<std::string>{"Target.Bin"}));
  // The search leaves the file out because it is hidden, yet its own name still reaches it, as the
  // rename below needs.
  EXPECT_EQ(files.get_attributes(path).value & kAttrHidden, kAttrHidden);

  EXPECT_TRUE(files.rename(path, "sub\\TARGET.BIN").ok());
  EXPECT_EQ(names_in("Sub"), (std::set<std::string>{"Target.Bin"}));
  EXPECT_EQ(read_all("sub\\target.bin"), "new");
  EXPECT_EQ(fs::status("Sub/Target.Bin").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);

  char here[64] = "";
  ASSERT_TRUE(files.create_temp(here, 0).ok());
  // The result was not kept, but all earlier handles are closed, so the new file got the first
  // one.
  files.close(HostFiles::kFirstHandle);
  EXPECT_EQ(here[0], '.') << "no directory: the current one";
  fs::create_directory("dir");
  // A failed rename must leave the temporary file as it was: it is deleted by the same name below.
  EXPECT_EQ(files.rename(here, "dir").error, kDosAccessDenied);
  EXPECT_EQ(files.rename("nothing", "x").error, kDosFileNotFound);
  EXPECT_TRUE(files.delete_file(here).ok());
  char missing[64] = "nodir\\";
  EXPECT_EQ(files.create_temp(missing, 0).error, kDosPathNotFound);
}

// Only the last part of a path may be missing for "file not found"; a missing folder or an empty
// name is a path error.
TEST_F(HostFilesTest, AttributesTellFilesFromDirectoriesAndMissingNames) {
  put("f.bin", "f");
  fs::create_directory("d");
  EXPECT_EQ(files.get_attributes("F.BIN").value, kAttrArchive);
  EXPECT_EQ(files.get_attributes("d").value, kAttrDirectory);
  EXPECT_EQ(files.get_attributes("new.bin").error, kDosFileNotFound);
  EXPECT_EQ(files.get_attributes("nodir\\new.bin").error, kDosPathNotFound);
  EXPECT_EQ(files.get_attributes("").error, kDosPathNotFound);
}

TEST_F(HostFilesTest, NamesWithCharactersDosRefusesReachNoFileButTheirAliasesDo) {
  put("a|b.bin", "bar");
  // The host itself would allow these names, wildcards included. Taken literally, a create would
  // make a file that no DOS name reaches; taken as a pattern, a delete could hit others.
  for (const char* name : {"a|b.bin", "*.bin", "a?.bin", "x\x01y", "sub*\\x.bin"}) {
    EXPECT_EQ(open_code(name), kDosPathNotFound) << name;
    EXPECT_EQ(files.create(name, 0).error, kDosPathNotFound) << name;
    EXPECT_EQ(files.get_attributes(name).error, kDosPathNotFound) << name;
    EXPECT_EQ(files.delete_file(name).error, kDosPathNotFound) << name;
  }
  char temp[64] = "a*\\";
  EXPECT_EQ(files.create_temp(temp, 0).error, kDosPathNotFound);
  // The refused character becomes "_" in the alias, which gives the file a name that DOS accepts.
  EXPECT_EQ(find_all("*.*"), (std::vector<std::string>{"A_B~1.BIN"}));
  EXPECT_EQ(read_all("A_B~1.BIN"), "bar") << "the alias leads to the file";
  EXPECT_EQ(names_in("."), (std::set<std::string>{"a|b.bin"})) << "nothing was made";
}

TEST_F(HostFilesTest, ATemporaryNameThatIsGivenUpLeavesNothingOnTheDisk) {
  char path[64] = "";
  const DosResult made = files.create_temp(path, 0);
  ASSERT_TRUE(made.ok());
  const auto h = static_cast<uint16_t>(made.value);
  EXPECT_EQ(files.write(h, reinterpret_cast<const uint8_t*>("abc"), 3).value, 3u);
  // The listing shows names with a leading dot too, so an empty one means that not even a hidden
  // temporary file was made.
  EXPECT_TRUE(names_in(".").empty()) << "the data waits in the binding until its rename";
  EXPECT_TRUE(files.close(h).ok());
  EXPECT_TRUE(files.delete_file(path).ok());
  // Once deleted, the temporary name stands for nothing, and the data written under it cannot come
  // back through a rename.
  EXPECT_EQ(files.rename(path, "x.bin").error, kDosFileNotFound);
  EXPECT_TRUE(names_in(".").empty());
}

}  // namespace
}  // namespace eprom::testing
