// Names a user may type that DOS never saw: blanks, bytes above 0x7F, "." and "..", a
// directory's name, characters DOS refuses. Each either works as a name or is refused with its
// DOS message, and no other file is touched.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "case_names.h"
#include "file_rig.h"

namespace eprom::testing {
namespace {

namespace fs = std::filesystem;

std::set<std::string> names_here() {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(".")) names.insert(e.path().filename().string());
  return names;
}

std::string message_row(const Rig& rig) {
  std::string row = rig.row(5);
  row.erase(row.find_last_not_of(' ') + 1);
  return row;
}

struct NameCase {
  const char* what;
  std::string typed;    // the name as typed at the file name entry
  std::string on_disk;  // the file the save makes; empty where it is refused
  const char* refusal;  // the message of a refused save
};
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.what; }

class AwkwardNames : public ::testing::TestWithParam<NameCase>, public FileRig {};

TEST_P(AwkwardNames, SaveAndLoadBackOrARefusalWithNothingElseTouched) {
  const NameCase& c = GetParam();
  fs::create_directory("adir");
  write_file("keep.bin", pattern_bytes(100));
  for (std::size_t i = 0; i < 0x2000; ++i) rig.prog.BUFFER[i] = static_cast<uint8_t>(i * 3);

  rig.run("j" + c.typed + "<Enter>");
  if (c.on_disk.empty()) {
    EXPECT_EQ(message_row(rig), c.refusal) << c.what;
    EXPECT_EQ(names_here(), (std::set<std::string>{"adir", "keep.bin"})) << c.what;
  } else {
    EXPECT_EQ(names_here(), (std::set<std::string>{"adir", "keep.bin", c.on_disk})) << c.what;
    EXPECT_EQ(fs::file_size(c.on_disk), 0x2000u) << c.what;
    // Load it back over a cleared buffer: the image returns whole.
    Rig& again = rig;
    std::fill(again.prog.BUFFER.begin(), again.prog.BUFFER.end(), 0);
    again.run(" k" + c.typed + "<Enter><Esc>");
    for (std::size_t i = 0; i < 0x2000; ++i)
      ASSERT_EQ(again.prog.BUFFER[i], static_cast<uint8_t>(i * 3)) << c.what << " at " << i;
  }
  EXPECT_EQ(read_file("keep.bin"), pattern_bytes(100)) << c.what;
}

const NameCase kNames[] = {
    {"blanks", "my rom.bin", "my rom.bin", ""},
    {"bytes above 0x7F", "\xE9t\xE9.bin", "\xE9t\xE9.bin", ""},
    {"eighteen characters", "ABCDEFGHIJKLMN.BIN", "ABCDEFGHIJKLMN.BIN", ""},
    {"a nineteenth is refused", "ABCDEFGHIJKLMN.BINX", "ABCDEFGHIJKLMN.BIN", ""},
    {"dot dot", "..", "", "Access denied"},
    {"dot", ".", "", "Access denied"},
    {"a directory", "adir", "", "Access denied"},
    {"a directory written the DOS way", "ADIR\\", "", "Path not found"},
    {"a missing directory", "nodir\\x.bin", "", "Path not found"},
    // Characters DOS never takes in a name: refused as its create refuses them.
    {"a star", "*.bin", "", "Path not found"},
    {"a question mark", "a?.bin", "", "Path not found"},
    {"a wildcard in a directory", "a*\\x.bin", "", "Path not found"},
    {"a bar", "a|b.bin", "", "Path not found"},
    {"angle brackets", "<lt>a>.bin", "", "Path not found"},
    {"a quote", "a\"b.bin", "", "Path not found"},
    {"a plus", "a+b.bin", "", "Path not found"},
    {"an equals sign", "a=b.bin", "", "Path not found"},
    {"a semicolon", "a;b.bin", "", "Path not found"},
    {"a comma", "a,b.bin", "", "Path not found"},
    {"square brackets", "[a].bin", "", "Path not found"},
    {"a colon past the drive", "c:a:b.bin", "", "Path not found"},
    {"a control byte",
     "a\x01"
     "b.bin",
     "", "Path not found"},
};

INSTANTIATE_TEST_SUITE_P(Names, AwkwardNames, ::testing::ValuesIn(kNames),
                         NamedBy<&NameCase::what>());

}  // namespace
}  // namespace eprom::testing
