// What a save does to the name it writes: a link is followed, other hard links see the new
// image, an owner and a directory the user does not control are respected, and whatever goes
// wrong, the old file is there or the screen says it is not. Cases that need another user run
// in a child that has become nobody (only when the tests run as root).

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <set>
#include <string>

#include "file_rig.h"

namespace eprom::testing {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;

std::string trimmed_row(const Rig& rig, int r) {
  std::string row = rig.row(r);
  row.erase(row.find_last_not_of(' ') + 1);
  return row;
}

// Runs `keys` on the program with the host's files, in a child process that has become nobody
// when `as_nobody`; gives row `r` of the screen, by default the message row.
std::string run_keys(const std::string& keys, bool as_nobody, int r = 5) {
  int out[2];
  if (pipe(out) != 0) return "no pipe";
  const pid_t pid = fork();
  if (pid == 0) {
    close(out[0]);
    if (as_nobody && (setgroups(0, nullptr) != 0 || setresgid(kNobody, kNobody, kNobody) != 0 ||
                      setresuid(kNobody, kNobody, kNobody) != 0))
      _exit(1);
    Rig rig;
    HostFiles files;
    rig.files = &files;
    for (std::size_t i = 0; i < 0x2000; ++i) rig.prog.BUFFER[i] = static_cast<uint8_t>(i * 5);
    rig.run(keys);
    const std::string said = trimmed_row(rig, r);
    if (::write(out[1], said.data(), said.size()) < 0) _exit(1);
    _exit(0);
  }
  close(out[1]);
  std::string said;
  char chunk[256];
  for (ssize_t n; (n = ::read(out[0], chunk, sizeof chunk)) > 0;) said.append(chunk, n);
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? said : "the child failed";
}

std::vector<uint8_t> saved_image() {
  std::vector<uint8_t> image(0x2000);
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i * 5);
  return image;
}

const std::vector<uint8_t> kOld = pattern_bytes(300, 4);

struct SaveCase {
  const char* what;
  const char* typed;  // the name at the file name entry
  const char* file;   // the file that holds the image afterwards, or keeps kOld
  void (*arrange)();  // made by the test's user (root, where `as_nobody`)
  bool as_nobody;
  const char* says;  // the message row: "" for a save that worked
  void (*check)();
};

void nothing() {}

const SaveCase kSaves[] = {
    {"through a symbolic link", "link.bin", "real/data.bin",
     [] {
       fs::create_directory("real");
       write_file("real/data.bin", kOld);
       fs::create_symlink("real/data.bin", "link.bin");
     },
     false, "", [] { EXPECT_TRUE(fs::is_symlink("link.bin")) << "the link stays"; }},
    {"over a file with a second hard link", "one.bin", "two.bin",
     [] {
       write_file("one.bin", kOld);
       fs::create_hard_link("one.bin", "two.bin");
     },
     false, "", [] { EXPECT_EQ(fs::hard_link_count("one.bin"), 2u); }},
    {"over a writable file in a directory the user may not write", "closed\\old.bin",
     "closed/old.bin",
     [] {
       fs::create_directory("closed");
       write_file("closed/old.bin", kOld);
       chmod("closed/old.bin", 0666);
       chmod("closed", 0755);
     },
     true, "", nothing},
    {"a new file in a directory the user may not write", "closed\\new.bin", "closed/old.bin",
     [] {
       fs::create_directory("closed");
       write_file("closed/old.bin", kOld);
       chmod("closed", 0755);
     },
     true, "Access denied", [] { EXPECT_FALSE(fs::exists("closed/new.bin")); }},
    {"over another user's writable file in a sticky directory", "tmp\\old.bin", "tmp/old.bin",
     [] {
       fs::create_directory("tmp");
       chmod("tmp", 01777);
       write_file("tmp/old.bin", kOld);
       chmod("tmp/old.bin", 0666);
     },
     true, "",
     [] {
       struct stat info {};
       stat("tmp/old.bin", &info);
       EXPECT_EQ(info.st_uid, 0u) << "the owner stays";
     }},
    {"over a file the user may not write", "theirs.bin", "theirs.bin",
     [] {
       write_file("theirs.bin", kOld);
       chmod("theirs.bin", 0644);
     },
     true, "Access denied", nothing},
};

TEST(SafeSave, ASaveReplacesWhatTheNameStandsForAndNothingElse) {
  const bool root = geteuid() == 0;
  for (const SaveCase& c : kSaves) {
    if (c.as_nobody && !root) continue;
    WorkingScratchDir scratch;
    chmod(".", 0777);
    c.arrange();
    const std::set<std::string> before = names_in(".");
    // A save that works shows nothing: the main menu follows at once.
    const std::string expected = *c.says != 0 ? c.says : "    m ........ Copy EPROM  to MEMORY";
    EXPECT_EQ(run_keys(std::string("j") + c.typed + "<Enter>", c.as_nobody), expected) << c.what;
    EXPECT_EQ(read_file(c.file), std::string(c.says).empty() ? saved_image() : kOld) << c.what;
    EXPECT_EQ(names_in("."), before) << c.what << ": no file left beside it";
    c.check();
  }
}

// The image stays in the program until its rename; the disk then sees it only through the
// replace, which a process killed in its write leaves undone without a trace.
TEST(SafeSave, ASaveKilledInItsWriteLeavesTheOldFileAndNoTemporaryFile) {
  WorkingScratchDir scratch;
  write_file("old.bin", kOld);
  const pid_t pid = fork();
  if (pid == 0) {
    const rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);  // SIGXFSZ at its default ends the process in the write
    run_keys("jold.bin<Enter>", false);
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_EQ(names_in("."), std::set<std::string>{"old.bin"});
  EXPECT_EQ(read_file("old.bin"), kOld);
}

TEST(SafeSave, ALoadThroughADirectoryTheUserMayNotEnterIsAccessDenied) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make a directory nobody may not enter";
  WorkingScratchDir scratch;
  chmod(".", 0777);
  fs::create_directories("secret/sub");
  write_file("secret/x.bin", kOld);
  write_file("secret/sub/x.bin", kOld);
  chmod("secret", 0700);
  fs::create_directory("search_only");
  write_file("search_only/x.bin", kOld);
  chmod("search_only/x.bin", 0644);
  chmod("search_only", 0711);
  struct Case {
    const char* keys;
    const char* says;
  };
  for (const Case& c : {Case{"ksecret\\x.bin<Enter>", "Access denied"},
                        Case{"ksecret\\sub\\x.bin<Enter>", "Access denied"},
                        Case{"ksecret\\none.bin<Enter>", "Access denied"},
                        Case{"jsecret\\new.bin<Enter>", "Access denied"},
                        Case{"ksearch_only\\none.bin<Enter>", "File not found"},
                        Case{"knone\\x.bin<Enter>", "Path not found"}}) {
    EXPECT_EQ(run_keys(c.keys, true), c.says) << c.keys;
  }
  // A directory that may be searched but not listed still gives the file of the exact name.
  EXPECT_EQ(run_keys("ksearch_only\\x.bin<Enter>", true, 0), "Enter Starting address (0000-FFFF)")
      << "the load worked and the programming pass asks for its address";
}

}  // namespace
}  // namespace eprom::testing
