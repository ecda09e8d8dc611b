// A save onto a disk that really runs out of room: a file size limit (RLIMIT_FSIZE) and,
// where mounts are allowed, a small tmpfs. Both run in a child process, which reports by its
// exit status what it found.

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>

#include "file_rig.h"

namespace eprom::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kSkipped = 77;

enum Finding : int {
  kAllWell = 0,
  kNoMessage = 1,
  kOldFileChanged = 2,
  kStrayFile = 3,
  kNoKeyWait = 4,
};

// Runs `body` in a child and gives its exit status (or -1 when it did not exit).
int in_child(const std::function<int()>& body) {
  const pid_t pid = fork();
  if (pid == 0) _exit(body());
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Saves 32 KB as dir/old.bin over the 3000 bytes there, and checks what is left.
int save_over_old_file(const std::string& dir) {
  const auto old_contents = pattern_bytes(3000, 9);
  Rig rig;
  HostFiles files;
  rig.files = &files;
  rig.prog.P.BUFSIZE = 0x8000;
  rig.run("j" + dir + "old.bin<Enter>");
  std::string row = rig.row(5);
  if (row.rfind("Write error - file not saved ", 0) != 0) return kNoMessage;
  if (rig.pc.video.cursor_row != 5) return kNoKeyWait;
  if (read_file(dir + "old.bin") != old_contents) return kOldFileChanged;
  if (names_in(dir.empty() ? "." : dir) != std::set<std::string>{"old.bin"}) return kStrayFile;
  return kAllWell;
}

TEST(FullDisk, ASaveBeyondTheFileSizeLimitKeepsTheOldFile) {
  WorkingScratchDir scratch;
  write_file("old.bin", pattern_bytes(3000, 9));
  const int status = in_child([] {
    std::signal(SIGXFSZ, SIG_IGN);  // the write then fails with EFBIG
    const rlimit limit{4096, 4096};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return kSkipped;
    return save_over_old_file("");
  });
  if (status == kSkipped) GTEST_SKIP() << "no file size limit here";
  EXPECT_EQ(status, kAllWell);
  EXPECT_EQ(read_file("old.bin"), pattern_bytes(3000, 9));
}

TEST(FullDisk, ASaveOntoAFullTmpfsKeepsTheOldFile) {
  WorkingScratchDir scratch;
  fs::create_directory("disk");
  const int status = in_child([] {
    // A mount of its own that goes with the child.
    if (unshare(CLONE_NEWNS) != 0) return kSkipped;
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return kSkipped;
    if (mount("tmpfs", "disk", "tmpfs", 0, "size=16k") != 0) return kSkipped;
    write_file("disk/old.bin", pattern_bytes(3000, 9));
    return save_over_old_file("disk/");
  });
  if (status == kSkipped) GTEST_SKIP() << "no mount namespace here";
  EXPECT_EQ(status, kAllWell);
}

}  // namespace
}  // namespace eprom::testing
