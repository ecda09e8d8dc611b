// Copy DISK to EPROM programs the part only from a file that was loaded: after a load that
// failed or read nothing the main menu follows, and the card is not driven at all.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "common/console.h"
#include "files/file_rig.h"
#include "files/scratch.h"
#include "sim_rig.h"

namespace eprom::testing {
namespace {

namespace fs = std::filesystem;

struct LoadCase {
  const char* what;
  const char* name;
  const char* says;  // the load's message, shown until a key
  bool read_fails = false;
};

TEST(DiskToEprom, AfterALoadThatBroughtNothingTheMainMenuFollowsAndThePartIsUntouched) {
  WorkingScratchDir scratch;
  write_file("empty.bin", {});
  write_file("image.bin", pattern_bytes(0x8000, 3));
  fs::create_directory("adir");
  const LoadCase cases[] = {
      {"a missing file", "nosuch.bin", "File not found"},
      {"an empty file", "empty.bin", ""},
      {"a directory", "adir", "Access denied"},
      {"a read that fails", "image.bin", "Read error - memory not changed", true},
  };
  for (const char digit : {'5', '8'}) {  // a 27256, and the MC68701 fixture
    for (const LoadCase& c : cases) {
      SimRig rig("27256");
      HostFiles host;
      FaultyFiles faulty(host);
      if (c.read_fails) faulty.read_error = 31;
      rig.files = &faulty;
      rig.keys(std::string("s") + digit + "k" + c.name + "<Enter>");
      if (*c.says != 0) rig.keys(" ");  // the key that the message waits for
      EXPECT_EQ(rig.run_main(), 3) << c.what;
      EXPECT_EQ(rig.text(0, 0, 35), "          EPROM PROGRAMMER     V1.6") << c.what;
      EXPECT_EQ(rig.prog.P.CURSOR, position(5, 4)) << c.what << ": the main menu, drawn afresh";
      const auto& part = rig.card.contents();
      EXPECT_TRUE(std::all_of(part.begin(), part.end(), [](uint8_t b) { return b == 0xFF; }))
          << c.what << ": nothing programmed";
      EXPECT_TRUE(std::all_of(rig.card.fixture().begin(), rig.card.fixture().end(),
                              [](uint8_t b) { return b == 0xFF; }))
          << c.what << ": nothing sent to the fixture";
      EXPECT_EQ(rig.card_trace(0), std::vector<std::string>{}) << c.what << ": the card untouched";
    }
  }
}

TEST(DiskToEprom, AFileThatLoadsIsProgrammedAsBefore) {
  WorkingScratchDir scratch;
  write_file("image.bin", pattern_bytes(0x100, 3));
  SimRig rig("27256");
  HostFiles host;
  rig.files = &host;
  EXPECT_EQ(rig.run("s5kimage.bin<Enter>"), 3);
  EXPECT_EQ(rig.text(0, 0, 34), "Enter Starting address (0000-FFFF)");
  EXPECT_EQ(rig.prog.P.BUFSIZE, 0x100);
}

}  // namespace
}  // namespace eprom::testing
