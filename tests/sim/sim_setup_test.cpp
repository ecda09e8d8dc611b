// The simulated card as the launcher binds it: --chip, --socket and --fixture.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string_view>

#include "device/passes.h"
#include "device/programming.h"
#include "host/ground/start_error.h"
#include "host/sim_card/sim_card_binding.h"
#include "sim_rig.h"

namespace eprom::testing {
namespace {

namespace fs = std::filesystem;

// Binds a simulated card to a rig through make_sim_card and checks what this does to real files:
// the socket file that holds the part and the fixture file that receives the fixture's memory.
// Each test works in a directory of its own, made in SetUp and removed in TearDown. The binding
// returned by make_sim_card holds the socket file for as long as it lives and writes it back when
// the card goes idle and when the binding ends. Scopes therefore mark the runs, and a run must
// close before the next can start on the same file.
class Files : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep tests running side by side apart. A process id can come
    // round again, so whatever is left under that name is removed before the directory is made.
    dir_ = fs::temp_directory_path() /
           ("eprom-sim-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string path(const char* name) const { return (dir_ / name).string(); }

  // Gives an empty vector when the file cannot be opened, so a missing file shows up as a failed
  // comparison. The name hides the system call inside this class, which is why the pipe code
  // further down writes ::read.
  static std::vector<uint8_t> read(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static void write(const std::string& p, const std::vector<uint8_t>& data) {
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()),
              static_cast<std::streamsize>(data.size()));
  }

  static SimCardAsked options(const char* chip, std::optional<std::string> socket,
                              std::optional<std::string> fixture = std::nullopt) {
    return {chip, std::move(socket), std::move(fixture)};
  }

  fs::path dir_;
};

TEST_F(Files, AMissingSocketFileIsMadeErasedAtStart) {
  const std::string socket = path("part.bin");
  Rig rig;
  // The binding is kept in a variable because dropping it would end the run. It is declared after
  // the rig and so destroyed before it, while the bus and clock are still there.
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
    // Read inside the scope, so the write-back at the end of the run cannot be what put the image
    // there.
    EXPECT_EQ(read(socket), image) << "written back as soon as the card is idle";
  }
  Rig rig;
  const auto card = make_sim_card(options("27256", socket), rig.bus, rig.clock);
  select_type(rig.prog, '5');
  std::copy(image.begin(), image.end(), rig.prog.BUFFER.begin());
  EXPECT_EQ(rig.run("v "), 3);
  EXPECT_EQ(rig.prog.P.CUR_FLAG, MENU_MODE) << "no verify stop";
  // The buffer still holds the image from the verify, so it is cleared first; otherwise the
  // comparison after the read would pass without any read.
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
    // 0x40 holds the program pin high while the address 0x0010 is set. The pulse is the later step
    // to 0x00 and back, and lasts the 0x144 counts a 2764 needs by default.
    rig.bus.out(0x315, 0x40);
    rig.bus.out(0x316, 0x42);
    rig.bus.out(0x317, 0x06);
    rig.bus.out(0x315, 0x00);
    rig.clock.wait(0x144);
    rig.bus.out(0x315, 0x40);
    // 0x07 ends the pulse with the supply bit still on, so the card does not count as idle and the
    // file keeps its old byte until the binding is destroyed.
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

// A socket file of another type's size is most likely a part of that type: the message names
// the --chip that takes it.
TEST_F(Files, ASocketFileOfAnotherSizeNamesTheChipItFits) {
  const struct {
    std::size_t size;
    const char* ends;
  } cases[] = {
      {0x4000, "holds 16384 bytes, but a 2764 holds 8192 (0x2000); it fits --chip 27128"},
      {0x8000, "holds 32768 bytes, but a 2764 holds 8192 (0x2000); it fits --chip 27256"},
      {0x10000, "holds 65536 bytes, but a 2764 holds 8192 (0x2000); it fits --chip 27512"},
      {1, "holds 1 byte, but a 2764 holds 8192 (0x2000)"},
      {0x3000, "holds 12288 bytes, but a 2764 holds 8192 (0x2000)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ends);
    write(path("part.bin"), std::vector<uint8_t>(c.size, 0xFF));
    Rig rig;
    try {
      make_sim_card(options("2764", path("part.bin"), std::nullopt), rig.bus, rig.clock);
      ADD_FAILURE() << "taken";
    } catch (const StartError& e) {
      // Compared at the end of the message, not just searched for: 1 and 0x3000 bytes fit no type,
      // and their messages must stop after the size without naming a chip.
      EXPECT_TRUE(std::string_view(e.what()).ends_with(c.ends)) << e.what();
    }
  }
}

TEST_F(Files, RefusesAtStartWhatItCannotUse) {
  write(path("short.bin"), std::vector<uint8_t>(100, 0xFF));
  write(path("64k.bin"), std::vector<uint8_t>(0x10000, 0xFF));
  // 0x100000 + 0x4000 is above 1048576, the size past which the message says "more than" instead
  // of giving an exact count.
  write(path("huge.bin"), std::vector<uint8_t>(0x100000 + 0x4000, 0xFF));
  fs::create_directories(path("folder"));
  ASSERT_EQ(mkfifo(path("fifo").c_str(), 0666), 0);
  write(path("ro.bin"), std::vector<uint8_t>(0x2000, 0xFF));
  fs::permissions(path("ro.bin"), fs::perms::owner_read | fs::perms::group_read);
  // fixture comes last with a default, so entries that are about the chip or the socket file can
  // leave it out.
  struct Case {
    const char* chip;
    std::string socket;
    std::string says;
    std::optional<std::string> fixture = std::nullopt;
  };
  const std::string fixture = "the fixture file \"";
  for (const Case& c :
       {Case{"2764", path("short.bin"),
             "the socket file \"" + path("short.bin") +
                 "\" holds 100 bytes, but a 2764 holds 8192 (0x2000)"},
        Case{"27256", path("64k.bin"), "holds 65536 bytes, but a 27256 holds 32768 (0x8000)"},
        Case{"27512", path("huge.bin"), "holds more than 1048576 bytes, but a 27512 holds 65536"},
        Case{"2764", path("folder"),
             "the socket file \"" + path("folder") + "\" is a directory, not a regular file"},
        Case{"2764", path("no/such/dir/part.bin"), "cannot create the socket file"},
        Case{"2716", path("x.bin"), "--chip takes 2764"},
        Case{"2764,dead=0x2000", path("x.bin"), "outside the 2764"},
        // A FIFO would hang the start if it were opened for reading like a file.
        Case{"2764", path("fifo"),
             "the socket file \"" + path("fifo") + "\" is a FIFO, not a regular file"},
        Case{"2764", path("ro.bin"), "the socket file \"" + path("ro.bin") + "\" is read-only"},
        Case{"2764", path("x.bin"), fixture + path("fifo") + "\" is a FIFO, not a regular file",
             path("fifo")},
        Case{"2764", path("x.bin"), fixture + path("ro.bin") + "\" is read-only", path("ro.bin")},
        Case{"2764", path("x.bin"), fixture + path("folder") + "\" is a directory", path("folder")},
        Case{"2764", path("x.bin"), fixture + path("no/dir/f.bin") + "\" cannot be made",
             path("no/dir/f.bin")}}) {
    // A new rig for each entry, so the check of the bus after the refusal sees only what this
    // start did.
    Rig rig;
    try {
      make_sim_card(options(c.chip, c.socket, c.fixture), rig.bus, rig.clock);
      ADD_FAILURE() << c.socket << " was taken";
    } catch (const StartError& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find(c.says), std::string::npos) << what;
      EXPECT_EQ(what.find('\n'), std::string::npos);
    }
    EXPECT_EQ(rig.bus.in(0x318), 0xFF) << "nothing is left on the bus";
  }
  EXPECT_EQ(read(path("short.bin")).size(), 100u) << "a refused file is left as it was";
  // Several entries pair the absent x.bin with a bad chip or a bad fixture file. Those checks must
  // therefore come before the socket file is created, or a refused start would leave one behind.
  EXPECT_FALSE(fs::exists(path("x.bin"))) << "no socket file made for a run that is refused";
  EXPECT_EQ(read(path("ro.bin")), std::vector<uint8_t>(0x2000, 0xFF));
}

TEST_F(Files, TheFixtureFileReceivesTheMemoryAfterEachTransfer) {
  const std::string fixture = path("fixture.bin");
  Rig rig;
  const auto card = make_sim_card(options("2764", std::nullopt, fixture), rig.bus, rig.clock);
  select_type(rig.prog, '8');
  const auto image = pattern(0x800, 2);
  std::copy(image.begin(), image.end(), rig.prog.BUFFER.begin());
  // With no keys in the script, the burn stops with ScriptExhausted at the first key it waits for.
  // The file must already hold the whole image by then.
  rig.keys("");
  EXPECT_THROW(BURN_EPROM(rig.prog), ScriptExhausted);
  EXPECT_EQ(read(fixture), image) << "written when the fixture waits for its supply";
  // The first image begins with 0x02, so 0x99 at the start of the file can only have come from the
  // second transfer.
  rig.prog.BUFFER[0] = 0x99;
  rig.keys("123");
  BURN_EPROM(rig.prog);
  EXPECT_EQ(read(fixture)[0], 0x99);
}

TEST_F(Files, ASecondRunOnTheSocketIsRefusedForAsLongAsTheFirstRuns) {
  const std::string socket = path("part.bin");
  // Tries a full start on the same socket file and gives back the error text or "started". A start
  // that succeeds is ended at once, because the returned binding is not kept. Both runs are in one
  // process here, so a hold that only kept out other processes would not pass.
  auto second_start = [&] {
    Rig rig;
    try {
      make_sim_card(options("2764", socket), rig.bus, rig.clock);
      return std::string("started");
    } catch (const StartError& e) {
      return std::string(e.what());
    }
  };
  const std::string in_use = "the socket file \"" + socket + "\" is in use by another run";
  {
    Rig rig;
    const auto card = make_sim_card(options("2764", socket), rig.bus, rig.clock);
    EXPECT_EQ(second_start().find(in_use), 0u) << "a socket file made by the first run";
    // Programming writes the part back as a new file under the name: still held.
    select_type(rig.prog, '1');
    rig.prog.BUFFER[0] = 0x12;
    rig.keys("<Enter> ");
    BURN_EPROM(rig.prog);
    ASSERT_EQ(read(socket)[0], 0x12);
    EXPECT_EQ(second_start().find(in_use), 0u) << "after a write-back";
  }
  EXPECT_EQ(second_start(), "started") << "free once the first run has ended";
}

// Many runs starting on one missing socket file at once: one runs, the others are told that it
// is in use, and none fails to make or read it.
TEST_F(Files, RunsStartingTogetherOnAMissingSocketFileLeaveExactlyOneRunning) {
  constexpr int kRuns = 24;
  const std::string socket = path("part.bin");
  // go releases the children together, told carries one letter from each to the parent, and done
  // keeps the winner alive until the parent has heard from all of them.
  int go[2], told[2], done[2];
  ASSERT_EQ(pipe(go), 0);
  ASSERT_EQ(pipe(told), 0);
  ASSERT_EQ(pipe(done), 0);
  std::vector<pid_t> children;
  for (int i = 0; i < kRuns; ++i) {
    const pid_t pid = fork();
    if (pid == 0) {
      // The parent signals by closing its write ends, and a pipe reports its end only when no copy
      // is open. Each child has to drop the copies it inherited, or the reads on go and done would
      // wait forever.
      close(go[1]);
      close(done[1]);
      char byte = 0;
      if (::read(go[0], &byte, 1) < 0) _exit(1);  // all start when the parent lets go
      // E stands for any other failure and is what gets sent if neither branch below changes it,
      // so such an error shows in the outcomes string.
      char outcome = 'E';
      std::optional<std::unique_ptr<CardBinding>> card;
      {
        Rig rig;
        try {
          card = make_sim_card(options("27512", socket), rig.bus, rig.clock);
          outcome = 'S';
        } catch (const StartError& e) {
          if (std::string(e.what()).find("is in use by another run") != std::string::npos)
            outcome = 'U';
        }
        if (::write(told[1], &outcome, 1) != 1) _exit(1);
        // If the winner let go earlier, a child that was slow to start could take the free file
        // too, and two would report S.
        if (::read(done[0], &byte, 1) < 0) _exit(1);  // the winner holds on until all have told
        // card is declared outside this block, so it is released by hand before the rig it is
        // bound to goes away.
        card.reset();
      }
      // _exit leaves without returning to the test framework, so a child never runs TearDown and
      // cannot delete the directory the others use.
      _exit(0);
    }
    children.push_back(pid);
  }
  close(go[0]);
  close(go[1]);
  // With the parent's own copy closed, the loop below ends once every child has gone, even if some
  // died without sending a letter.
  close(told[1]);
  std::string outcomes;
  char outcome = 0;
  while (outcomes.size() < kRuns && ::read(told[0], &outcome, 1) == 1) outcomes += outcome;
  // Only now may the winner let go: the loop has collected the outcomes, and closing the last
  // write end wakes the children waiting on done.
  close(done[1]);
  for (const pid_t pid : children) waitpid(pid, nullptr, 0);
  close(told[0]);
  close(done[0]);
  EXPECT_EQ(std::count(outcomes.begin(), outcomes.end(), 'S'), 1) << outcomes;
  EXPECT_EQ(std::count(outcomes.begin(), outcomes.end(), 'U'), kRuns - 1) << outcomes;
  // The file must be whole and erased, with no trace of several runs having tried to create it at
  // once.
  EXPECT_EQ(read(socket), std::vector<uint8_t>(0x10000, 0xFF));
}

TEST_F(Files, TheWriteBackKeepsTheModeFollowsALinkAndTouchesNoOtherName) {
  const std::string real = path("real.bin");
  const std::string link = path("part.bin");
  write(real, std::vector<uint8_t>(0x2000, 0xFF));
  // Owner-only access is narrower than a newly made file usually gets, so a write-back through a
  // new file has to copy the mode across to pass.
  fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write);
  fs::create_symlink(real, link);
  // A link planted where a fixed temporary name would be, and a file of the user's own there.
  write(path("victim.bin"), {1, 2, 3});
  fs::create_symlink(path("victim.bin"), link + ".new");
  write(real + ".new", {4, 5, 6});
  {
    Rig rig;
    const auto card = make_sim_card(options("2764", link), rig.bus, rig.clock);
    select_type(rig.prog, '1');
    rig.prog.BUFFER[0] = 0x34;
    rig.keys("<Enter> ");
    BURN_EPROM(rig.prog);
  }
  // Replacing the file under the name given would turn the link into a regular file and leave
  // real.bin with the old contents, so the write-back has to work on the link's target.
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(read(real)[0], 0x34) << "the link's target holds the part";
  EXPECT_EQ(fs::status(real).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(read(path("victim.bin")), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(read(real + ".new"), (std::vector<uint8_t>{4, 5, 6}));
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir_)) names.insert(e.path().filename().string());
  // The exact set also shows that the write-back leaves no temporary file behind: these five names
  // are the ones the test made itself.
  EXPECT_EQ(names, (std::set<std::string>{"real.bin", "part.bin", "victim.bin", "part.bin.new",
                                          "real.bin.new"}));
}

}  // namespace
}  // namespace eprom::testing
