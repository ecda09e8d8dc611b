#include <gtest/gtest.h>

#include "golden.h"
#include "host/binary.h"

namespace eprom::testing {
namespace {

TEST(Launcher, AUsedUpScriptWritesTheScreenAndEndsWithStatusThree) {
  ScratchDir dir;
  write_file(dir.file("keys"), "");
  const BinaryRun run = run_binary("--keys keys --screen screen", dir.path());
  EXPECT_EQ(run.status, 3) << run.out;
  EXPECT_EQ(read_file(dir.file("screen")), golden("main_menu.screen"));
}

TEST(Launcher, QuitWritesTheScreenAndEndsWithStatusZero) {
  ScratchDir dir;
  write_file(dir.file("keys"), "<Down>\nq\n");
  const BinaryRun run = run_binary("--keys keys --screen screen --trace trace", dir.path());
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(read_file(dir.file("screen")).substr(0, 81), std::string(80, ' ') + "\n");
  EXPECT_EQ(read_file(dir.file("trace")), "") << "the card is not touched at start-up";
}

TEST(Launcher, KeysComeFromStandardInputWithADash) {
  ScratchDir dir;
  const BinaryRun run = run_binary("--keys - --screen screen < /dev/null", dir.path());
  EXPECT_EQ(run.status, 3) << run.out;
}

TEST(Launcher, BadOptionsAndScriptsGiveOneLineAndStatusTwo) {
  ScratchDir dir;
  write_file(dir.file("bad-keys"), "ab<Nope>");
  for (const char* args :
       {"--bogus", "--keys", "--card isa", "--keys missing-file", "--keys bad-keys"}) {
    const BinaryRun run = run_binary(args, dir.path());
    EXPECT_EQ(run.status, 2) << args;
    EXPECT_EQ(run.out.rfind("eprom: ", 0), 0u) << args << ": " << run.out;
    EXPECT_EQ(run.out.find('\n'), run.out.size() - 1) << "one line: " << run.out;
  }
  EXPECT_NE(run_binary("--keys bad-keys", dir.path()).out.find("<Nope>"), std::string::npos);
}

TEST(Launcher, WithoutATerminalOrKeysItSaysSo) {
  const BinaryRun run = run_binary("");  // standard input is /dev/null
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.out.find("terminal"), std::string::npos) << run.out;
}

TEST(Launcher, HelpAndVersion) {
  const BinaryRun help = run_binary("--help");
  EXPECT_EQ(help.status, 0);
  for (const char* option : {"--keys", "--screen", "--trace", "--realtime", "--card", "--chip",
                             "--socket", "--fixture", "--printer"})
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  EXPECT_EQ(run_binary("--version").status, 0);
}

}  // namespace
}  // namespace eprom::testing
