// Every screen a user reaches, in a real terminal: the program runs in tmux at 80x25, the keys
// are pressed there, and the pane, with its colours, must show what a scripted run of the same
// keys writes to its screen file.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "e2e/screen_file.h"
#include "e2e/tmux_session.h"
#include "host/binary.h"

namespace eprom::testing {
namespace {

struct ScreenCase {
  const char* name;
  const char* args;    // options for both runs
  const char* script;  // keys in the --keys notation
  const char* shows;   // a text the pane shows once the keys have been taken
};

class ScreenInTmux : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(ScreenInTmux, MatchesTheScriptedRun) {
  if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "no tmux";
  const ScreenCase& c = GetParam();
  ScratchDir dir;
  write_file(dir.file("keys"), c.script);
  const BinaryRun scripted =
      run_binary(std::string("--keys keys --screen screen ") + c.args, dir.path());
  ASSERT_EQ(scripted.status, 3) << scripted.out;
  const ScreenFile want = parse_screen_file(read_file(dir.file("screen")));
  ASSERT_TRUE(want.ok);

  TmuxSession term("cd '" + dir.path() + "' && " + EPROM_BINARY + " " + c.args);
  ASSERT_TRUE(term.wait_for_text("Enter selection")) << term.capture_text();
  term.send(tmux_keys(c.script));
  ASSERT_TRUE(term.wait_for_text(c.shows)) << term.capture_text();
  std::string differences;
  for (int tries = 0; tries < 40; ++tries) {  // the last keys may still be on their way
    differences = pane_vs_screen_file(parse_pane(term.capture_colours(), 25), want);
    if (differences.empty()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(differences, "") << term.capture_text();
}

INSTANTIATE_TEST_SUITE_P(
    Screens, ScreenInTmux,
    ::testing::Values(ScreenCase{"main_menu_refusal", "", "<Down><Down>9", "Invalid function"},
                      ScreenCase{"printer_not_on_line", "--printer /proc/nonexistent/lp", "h ",
                                 "Printer not on line"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace eprom::testing
