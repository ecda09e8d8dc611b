// The one routine that writes a file whole: what the name is afterwards, for each thing it can
// be before, and what is left when the write is cut short.

#include "host/files/file_replace.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>

#include "files/scratch.h"

namespace eprom::testing {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;
constexpr int kCouldNotBecomeNobody = 99;

// Runs `body` in a child process and gives its exit status, or 128 + the signal that ended it.
int in_child(const std::function<int()>& body) {
  const pid_t pid = fork();
  if (pid == 0) _exit(body());
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The same as the unprivileged user nobody (only root can become another user).
int as_nobody(const std::function<int()>& body) {
  return in_child([&] {
    if (setgroups(0, nullptr) != 0 || setresgid(kNobody, kNobody, kNobody) != 0 ||
        setresuid(kNobody, kNobody, kNobody) != 0)
      return kCouldNotBecomeNobody;
    return body();
  });
}

// A result in one small number, so that a child can give it as its exit status.
int code_of(const ReplaceResult& r) {
  return static_cast<int>(r.status) * 2 + (r.in_place ? 1 : 0);
}
constexpr int kRenamed = 0;   // kDone, renamed into place
constexpr int kInPlace = 1;   // kDone, written in place
constexpr int kRefused = 2;   // kNotWritten before anything was written
constexpr int kRestored = 3;  // kNotWritten: written in place, failed, old contents back

const std::vector<uint8_t> kOld = pattern_bytes(3000, 9);
const std::vector<uint8_t> kNew = pattern_bytes(5000, 3);

// Whatever a replace left beside the files it was given: nothing, if it went right.
std::vector<std::string> strays() {
  std::vector<std::string> found;
  for (const auto& e : fs::recursive_directory_iterator(".")) {
    const std::string name = e.path().filename().string();
    if (name.rfind(".eprom-", 0) == 0 || name.rfind(".eprom~", 0) == 0) found.push_back(e.path());
  }
  return found;
}

struct stat stat_of(const char* path) {
  struct stat info {};
  stat(path, &info);
  return info;
}

constexpr int kMe = 0;
constexpr int kRoot = 1;
constexpr int kOther = 2;  // nobody

struct ReplaceCase {
  const char* what;
  const char* name;   // what is replaced
  void (*arrange)();  // what stands there before, made as the test's user
  int who;            // who replaces it: kMe, kRoot or kOther (the files are made by root)
  int outcome;        // kRenamed ...
  void (*check)();    // what else must hold afterwards
};

void nothing() {}

const ReplaceCase kCases[] = {
    {"a new name", "target", nothing, kMe, kRenamed,
     [] { EXPECT_EQ(stat_of("target").st_mode & 07777, 0644u) << "0666 less the umask"; }},
    {"a file of mode 0600", "target",
     [] {
       write_file("target", kOld);
       chmod("target", 0600);
     },
     kMe, kRenamed, [] { EXPECT_EQ(stat_of("target").st_mode & 07777, 0600u); }},
    {"a symbolic link", "target",
     [] {
       fs::create_directory("real");
       write_file("real/data.bin", kOld);
       fs::create_symlink("real/data.bin", "target");
     },
     kMe, kRenamed,
     [] {
       EXPECT_TRUE(fs::is_symlink("target")) << "the link stays a link";
       EXPECT_EQ(read_file("real/data.bin"), kNew) << "its target gets the data";
     }},
    {"a relative link to a link in another directory", "target",
     [] {
       fs::create_directories("a");
       fs::create_directories("b");
       write_file("b/data", kOld);
       fs::create_symlink("../b/data", "a/link");
       fs::create_symlink("a/link", "target");
     },
     kMe, kRenamed,
     [] {
       EXPECT_TRUE(fs::is_symlink("target"));
       EXPECT_TRUE(fs::is_symlink("a/link"));
       EXPECT_EQ(read_file("b/data"), kNew);
     }},
    {"a link that leads nowhere", "target", [] { fs::create_symlink("made.bin", "target"); }, kMe,
     kRenamed, [] { EXPECT_EQ(read_file("made.bin"), kNew); }},
    {"a file with a second hard link", "target",
     [] {
       write_file("other", kOld);
       fs::create_hard_link("other", "target");
     },
     kMe, kInPlace,
     [] {
       EXPECT_EQ(read_file("other"), kNew) << "the other name sees the new data too";
       EXPECT_EQ(stat_of("target").st_nlink, 2u);
     }},
    {"a directory", "target", [] { fs::create_directory("target"); }, kMe, kRefused,
     [] { EXPECT_TRUE(fs::is_directory("target")); }},
    {"another owner's file, replaced by root", "target",
     [] {
       write_file("target", kOld);
       chown("target", 1234, 4321);
       chmod("target", 0640);
     },
     kRoot, kRenamed,
     [] {
       const struct stat info = stat_of("target");
       EXPECT_EQ(info.st_uid, 1234u);
       EXPECT_EQ(info.st_gid, 4321u);
       EXPECT_EQ(info.st_mode & 07777, 0640u);
     }},
    {"a writable file in a directory that may not be written", "closed/target",
     [] {
       fs::create_directory("closed");
       write_file("closed/target", kOld);
       chmod("closed/target", 0666);
       chmod("closed", 0755);
     },
     kOther, kInPlace, [] { EXPECT_EQ(stat_of("closed/target").st_uid, 0u) << "owner kept"; }},
    {"another user's writable file in a sticky directory", "sticky/target",
     [] {
       fs::create_directory("sticky");
       chmod("sticky", 01777);
       write_file("sticky/target", kOld);
       chmod("sticky/target", 0666);
     },
     kOther, kInPlace, [] { EXPECT_EQ(stat_of("sticky/target").st_uid, 0u); }},
    {"the user's own file of a group the user is not in", "target",
     [] {
       write_file("target", kOld);
       chown("target", kNobody, 4321);
       chmod("target", 0660);
     },
     kOther, kInPlace, [] { EXPECT_EQ(stat_of("target").st_gid, 4321u) << "group kept"; }},
    {"a file the user may not write, in a directory the user may", "target",
     [] {
       write_file("target", kOld);
       chmod("target", 0644);
     },
     kOther, kRefused, nothing},
};

TEST(ReplaceFile, TheNameStandsForWhatItStoodForWithTheNewContents) {
  const bool root = geteuid() == 0;
  for (const ReplaceCase& c : kCases) {
    if (!root && c.who != kMe) continue;  // only root makes files of other owners
    WorkingScratchDir scratch;
    chmod(".", 0777);  // nobody works in it too
    const mode_t umask_was = umask(022);
    c.arrange();
    const int outcome = c.who == kOther
                            ? as_nobody([&] { return code_of(replace_file(c.name, kNew)); })
                            : code_of(replace_file(c.name, kNew));
    umask(umask_was);
    EXPECT_EQ(outcome, c.outcome) << c.what;
    if (outcome == kRenamed || outcome == kInPlace) {
      EXPECT_EQ(read_file(c.name), kNew) << c.what;
    } else if (fs::is_regular_file(c.name)) {
      EXPECT_EQ(read_file(c.name), kOld) << c.what << ": left as it was";
    }
    c.check();
    EXPECT_EQ(strays(), std::vector<std::string>{}) << c.what;
  }
}

bool has_nameless_files() {
  const UniqueFd fd(open(".", O_TMPFILE | O_WRONLY, 0600));
  return static_cast<bool>(fd);
}

// A file size limit with SIGXFSZ left at its default kills the process inside the write, as
// kill -9 would: nothing may be left but the old file as it was.
TEST(ReplaceFile, AProcessKilledWhileItWritesLeavesTheOldFileAndNothingElse) {
  WorkingScratchDir scratch;
  if (!has_nameless_files()) GTEST_SKIP() << "no O_TMPFILE on this file system";
  write_file("old.bin", kOld);
  for (const char* name : {"old.bin", "new.bin"}) {
    const int status = in_child([name] {
      const rlimit limit{4096, 4096};
      setrlimit(RLIMIT_FSIZE, &limit);
      replace_file(name, pattern_bytes(8192, 5));
      return 0;
    });
    EXPECT_EQ(status, 128 + SIGXFSZ) << name << ": killed in the write";
    EXPECT_EQ(names_in("."), std::set<std::string>{"old.bin"}) << name;
    EXPECT_EQ(read_file("old.bin"), kOld) << name;
  }
}

TEST(ReplaceFile, AWriteInPlaceThatFailsPutsTheOldContentsBack) {
  WorkingScratchDir scratch;
  write_file("old.bin", kOld);
  fs::create_hard_link("old.bin", "link.bin");
  const int status = in_child([] {
    std::signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG past the limit
    const rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    const ReplaceResult r = replace_file("old.bin", pattern_bytes(8192, 5));
    return r.error == EFBIG ? code_of(r) : 50;
  });
  EXPECT_EQ(status, kRestored);
  EXPECT_EQ(read_file("old.bin"), kOld);
  EXPECT_EQ(read_file("link.bin"), kOld);
}

TEST(ReplaceFile, ALockedNewFileIsLockedBeforeItsNameAppears) {
  WorkingScratchDir scratch;
  write_file("part.bin", kOld);
  ReplaceOptions options;
  options.lock = true;
  ReplaceResult first = replace_file("part.bin", kNew, options);
  ASSERT_TRUE(first.ok());
  ASSERT_TRUE(first.file);
  const UniqueFd other(open("part.bin", O_RDONLY));
  EXPECT_NE(flock(other.get(), LOCK_EX | LOCK_NB), 0) << "the file under the name is held";
  options.only_new = true;
  EXPECT_EQ(replace_file("part.bin", kOld, options).error, EEXIST);
  EXPECT_EQ(read_file("part.bin"), kNew);
}

TEST(ReplaceFile, TheNextReplaceOfAFileRemovesTheCopyItsKilledWriterLeft) {
  if (!has_nameless_files()) GTEST_SKIP() << "no O_TMPFILE on this file system";
  const std::string own = linked_copy_name("keep.bin");
  const std::string others = linked_copy_name("other.bin");
  const struct {
    const char* what;
    bool held;     // its writer is still at work
    bool symlink;  // a name of another kind
    std::set<std::string> after;
  } cases[] = {
      {"a copy nobody holds goes", false, false, {"keep.bin", others}},
      {"a copy a writer holds stays, and the replace takes another name",
       true,
       false,
       {"keep.bin", others, own}},
      {"a name that is not a file stays", false, true, {"keep.bin", others, own}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WorkingScratchDir scratch;
    write_file("keep.bin", kOld);
    write_file(others, kOld);  // another file's: not this replace's business
    if (c.symlink) {
      ASSERT_EQ(symlink("keep.bin", own.c_str()), 0);
    } else {
      write_file(own, kOld);
    }
    const UniqueFd held(open(own.c_str(), O_RDONLY));
    if (c.held) {
      ASSERT_EQ(flock(held.get(), LOCK_EX | LOCK_NB), 0);
    }
    ASSERT_TRUE(replace_file("keep.bin", kNew).ok());
    EXPECT_EQ(read_file("keep.bin"), kNew);
    EXPECT_EQ(names_in("."), c.after);
  }
}

}  // namespace
}  // namespace eprom::testing
