// The simulated card as the launcher binds it: --chip, --socket and --fixture.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "device/passes.h"
#include "device/programming.h"
#include "host/launch/bindings.h"
#include "sim_rig.h"

namespace eprom::testing {
namespace {

namespace fs = std::filesystem;

class Files : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("eprom-sim-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string path(const char* name) const { return (dir_ / name).string(); }

  static std::vector<uint8_t> read(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static void write(const std::string& p, const std::vector<uint8_t>& data) {
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()),
              static_cast<std::streamsize>(data.size()));
  }

  static Options options(const char* chip, std::optional<std::string> socket,
                         std::optional<std::string> fixture = std::nullopt) {
    Options o;
    o.chip = chip;
    o.socket = std::move(socket);
    o.fixture = std::move(fixture);
    return o;
  }

  fs::path dir_;
};

TEST_F(Files, AMissingSocketFileIsMadeErasedAtStart) {
  const std::string socket = path("part.bin");
  Rig rig;
  const auto card = make_sim_card(options("27128A", socket), rig.bus, rig.clock);
  EXPECT_EQ(read(socket), std::vector<uint8_t>(0x4000, 0xFF));
}

TEST_F(Files, WhatOneRunProgramsTheNextRunReadsAndVerifies) {
  const std::string socket = path("part.bin");
  const auto image = pattern(0x8000, 11);
  {
    Rig rig;
    const auto card = make_sim_card(options("27256", socket), rig.bus, rig.clock);
    select_type(rig.prog, '5');
    std::copy(image.begin(), image.end(), rig.prog.BUFFER.begin());
    rig.keys("<Enter> ");
    BURN_EPROM(rig.prog);
    EXPECT_EQ(read(socket), image) << "written back as soon as the card is idle";
  }
  Rig rig;
  const auto card = make_sim_card(options("27256", socket), rig.bus, rig.clock);
  select_type(rig.prog, '5');
  std::copy(image.begin(), image.end(), rig.prog.BUFFER.begin());
  EXPECT_EQ(rig.run("v "), 3);
  EXPECT_EQ(rig.prog.P.CUR_FLAG, MENU_MODE) << "no verify stop";
  std::fill(rig.prog.BUFFER.begin(), rig.prog.BUFFER.end(), 0);
  EXPECT_EQ(rig.run("m "), 3);
  EXPECT_TRUE(std::equal(image.begin(), image.end(), rig.prog.BUFFER.begin()));
}

TEST_F(Files, TheSocketIsWrittenBackAtTheEndOfTheRun) {
  const std::string socket = path("part.bin");
  {
    Rig rig;
    const auto card = make_sim_card(options("2764", socket), rig.bus, rig.clock);
    // One pulse by hand, and the card left in its programming state.
    rig.bus.out(0x314, 0x10);
    rig.bus.out(0x315, 0x40);
    rig.bus.out(0x316, 0x42);
    rig.bus.out(0x317, 0x06);
    rig.bus.out(0x315, 0x00);
    rig.clock.wait(0x144);
    rig.bus.out(0x315, 0x40);
    rig.bus.out(0x317, 0x07);
    EXPECT_EQ(read(socket)[0x10], 0xFF) << "not idle yet";
  }
  const auto part = read(socket);
  ASSERT_EQ(part.size(), 0x2000u);
  EXPECT_EQ(part[0x10], 0x42);
}

TEST_F(Files, WithoutASocketFileThePartIsErasedAndNothingIsWritten) {
  Rig rig;
  const auto card = make_sim_card(options("2764", std::nullopt), rig.bus, rig.clock);
  EXPECT_EQ(rig.run("b "), 3);
  EXPECT_EQ(rig.prog.P.CUR_FLAG, MENU_MODE) << "blank";
  EXPECT_TRUE(fs::is_empty(dir_));
}

TEST_F(Files, RefusesAtStartWhatItCannotUse) {
  write(path("short.bin"), std::vector<uint8_t>(100, 0xFF));
  write(path("64k.bin"), std::vector<uint8_t>(0x10000, 0xFF));
  fs::create_directories(path("folder"));
  struct Case {
    const char* chip;
    std::string socket;
    std::string says;
  };
  for (const Case& c :
       {Case{"2764", path("short.bin"),
             "the socket file \"" + path("short.bin") +
                 "\" holds 100 bytes, but a 2764 holds 8192 (0x2000)"},
        Case{"27256", path("64k.bin"), "holds 65536 bytes, but a 27256 holds 32768 (0x8000)"},
        Case{"2764", path("folder"), "cannot read the socket file \"" + path("folder") + "\""},
        Case{"2764", path("no/such/dir/part.bin"), "cannot create the socket file"},
        Case{"2716", path("x.bin"), "--chip takes 2764"},
        Case{"2764,dead=0x2000", path("x.bin"), "outside the 2764"}}) {
    Rig rig;
    try {
      make_sim_card(options(c.chip, c.socket), rig.bus, rig.clock);
      ADD_FAILURE() << c.socket << " was taken";
    } catch (const StartError& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find(c.says), std::string::npos) << what;
      EXPECT_EQ(what.find('\n'), std::string::npos);
    }
    EXPECT_EQ(rig.bus.in(0x318), 0xFF) << "nothing is left on the bus";
  }
  EXPECT_EQ(read(path("short.bin")).size(), 100u) << "a refused file is left as it was";
  EXPECT_FALSE(fs::exists(path("x.bin")));
}

TEST_F(Files, TheFixtureFileReceivesTheMemoryAfterEachTransfer) {
  const std::string fixture = path("fixture.bin");
  Rig rig;
  const auto card = make_sim_card(options("2764", std::nullopt, fixture), rig.bus, rig.clock);
  select_type(rig.prog, '8');
  const auto image = pattern(0x800, 2);
  std::copy(image.begin(), image.end(), rig.prog.BUFFER.begin());
  rig.keys("");
  EXPECT_THROW(BURN_EPROM(rig.prog), ScriptExhausted);
  EXPECT_EQ(read(fixture), image) << "written when the fixture waits for its supply";
  rig.prog.BUFFER[0] = 0x99;
  rig.keys("123");
  BURN_EPROM(rig.prog);
  EXPECT_EQ(read(fixture)[0], 0x99);
}

}  // namespace
}  // namespace eprom::testing
