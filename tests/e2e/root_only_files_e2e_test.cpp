// Started with root's rights by someone else (a set-user-ID start, imitated with setpriv, or
// sudo), the program gives up root before it opens anything: nothing it is given, from the
// command line or at the keyboard, reaches a file only root may read or write. Run as root
// only: the test needs root to make such a file and to start the program that way.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "host/binary.h"

namespace eprom::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kNobody = "65534";

struct Start {
  const char* name;
  const char* prefix;  // shell words before the program
};

const Start kStarts[] = {
    {"set-user-ID", "setpriv --ruid=65534 --euid=0 --rgid=65534 --egid=0 --clear-groups "},
    {"sudo", "SUDO_UID=65534 SUDO_GID=65534 "},
};

struct Case {
  const char* name;
  const char* args;
  const char* keys;           // the key script open/k.keys
  std::optional<int> status;  // when it matters
  const char* output_has;     // "" for nothing
  const char* made;           // a file under open/ the run must make ("" for none)
};

// locked/ is root's: secret.bin and keys.keys only root may read or write, and only root may
// add to or delete from the directory. open/ is anybody's, sticky as /tmp is.
const Case kCases[] = {
    {"socket read", "--socket locked/secret.bin --keys open/k.keys", "m jopen/copy.bin<Enter>", 2,
     "socket file", ""},
    {"trace written", "--trace locked/secret.bin --keys open/k.keys", "m ", 2, "trace file", ""},
    {"screen written", "--keys open/k.keys --screen locked/secret.bin", "", 2, "screen file", ""},
    {"key script read", "--keys locked/keys.keys --screen open/screen", "", 2, "key script", ""},
    {"printer file appended", "--keys open/k.keys --screen open/screen --printer locked/secret.bin",
     "h ", 3, "", "screen"},
    {"printer command",
     "--keys open/k.keys --printer '|cat >/dev/null; id -u; cat locked/secret.bin'", "h ", 3,
     kNobody, ""},
    {"browser load", "--keys open/k.keys", "dPlocked\\*.*<Enter><Enter> jopen/copy.bin<Enter>", 3,
     "", "copy.bin"},
    {"browser delete", "--keys open/k.keys --screen open/screen", "dPlocked\\*.*<Enter>D", 3, "",
     "screen"},
    {"save over it", "--keys open/k.keys --screen open/screen", "jlocked/secret.bin<Enter>", 3, "",
     "screen"},
    {"command's image read", "checksum locked/secret.bin", "", 2, "cannot read the image", ""},
    {"command verifies against it", "verify -t 2764 locked/secret.bin", "", 2,
     "cannot read the image", ""},
    {"command reads over it", "read -t 2764 locked/secret.bin", "", 2, "cannot write", ""},
    {"command reads beside it", "read -t 2764 locked/new.hex", "", 2, "cannot write", ""},
    {"command's log", "blank -t 2764 --log locked/secret.bin", "", 2, "log", ""},
};

bool have(const char* command) {
  return std::system(("command -v " + std::string(command) + " >/dev/null 2>&1").c_str()) == 0;
}

std::string random_bytes(std::size_t n) {
  std::mt19937 gen(12345);
  std::string bytes(n, '\0');
  for (char& b : bytes) b = static_cast<char>(gen() & 0xFF);
  return bytes;
}

class RootOnlyFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root";
    if (!have("setpriv")) GTEST_SKIP() << "no setpriv";
    fs::permissions(dir.path(), fs::perms(0755));
    fs::create_directory(locked());
    fs::permissions(locked(), fs::perms(0755));
    write_file(secret(), secret_bytes);
    fs::permissions(secret(), fs::perms(0600));
    write_file(locked() + "/keys.keys", "jopen/copy.bin<Enter>");
    fs::permissions(locked() + "/keys.keys", fs::perms(0600));
    fs::create_directory(open());
    fs::permissions(open(), fs::perms(01777));
  }

  std::string locked() const { return dir.file("locked"); }
  std::string open() const { return dir.file("open"); }
  std::string secret() const { return dir.file("locked/secret.bin"); }

  // The secret is as it was, root's alone, and nothing was added to or taken from locked/.
  void expect_untouched() const {
    EXPECT_EQ(read_file(secret()), secret_bytes);
    struct stat st {};
    ASSERT_EQ(::stat(secret().c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 0u);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(locked())) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"keys.keys", "secret.bin"}));
    // No copy of it came out.
    for (const auto& e : fs::directory_iterator(open()))
      EXPECT_NE(read_file(e.path()), secret_bytes) << e.path();
  }

  ScratchDir dir;
  const std::string secret_bytes = random_bytes(8192);
};

TEST_F(RootOnlyFiles, CanBeNeitherReadNorWrittenWhenRootStartedTheProgramForSomeoneElse) {
  for (const Start& start : kStarts) {
    for (const Case& c : kCases) {
      SCOPED_TRACE(std::string(start.name) + ": " + c.name);
      fs::remove_all(open());
      fs::create_directory(open());
      fs::permissions(open(), fs::perms(01777));
      write_file(open() + "/k.keys", c.keys);
      const BinaryRun run = run_binary(c.args, dir.path(), start.prefix);
      if (c.status) {
        EXPECT_EQ(run.status, *c.status) << run.out;
      }
      EXPECT_NE(run.out.find(c.output_has), std::string::npos) << run.out;
      EXPECT_EQ(run.out.find(secret_bytes.substr(0, 64)), std::string::npos) << "shown";
      if (*c.made != '\0') {
        EXPECT_TRUE(fs::exists(open() + "/" + c.made)) << "the keys went as planned: " << run.out;
      }
      expect_untouched();
    }
  }
}

TEST_F(RootOnlyFiles, RootItselfStaysRoot) {
  write_file(open() + "/k.keys", "m jopen/copy.bin<Enter>");
  const BinaryRun run = run_binary("--socket locked/secret.bin --keys open/k.keys", dir.path());
  EXPECT_EQ(run.status, 3) << run.out;
  EXPECT_EQ(read_file(open() + "/copy.bin"), secret_bytes);
}

}  // namespace
}  // namespace eprom::testing
