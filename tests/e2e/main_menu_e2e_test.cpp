// The real binary in a real terminal: tmux at 80x25, real key presses, the pane read back.

#include <gtest/gtest.h>

#include <cstdlib>

#include "e2e/pane_compare.h"
#include "e2e/tmux_session.h"
#include "harness.h"

namespace eprom::testing {
namespace {

// The shell's exit status is 0 only if tmux is found; otherwise the tests are skipped, not failed.
bool have_tmux() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

TEST(MainMenuInTmux, ShowsTheScriptedScreenMovesTheBarAndEndsWithStatusZero) {
  if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
  TmuxSession term(EPROM_BINARY);
  ASSERT_TRUE(term.wait_for_text("Enter selection")) << term.capture_text();

  // No function belongs to z, so its message appears once the arrow keys before it have been
  // handled. Waiting for that text keeps the capture from racing the key presses.
  term.send({"Down", "Down", "Down", "Up", "z"});
  ASSERT_TRUE(term.wait_for_text("Invalid function was called")) << term.capture_text();

  // The same keys run on the simulated screen, whose video memory is the reference for text and
  // colours in the pane.
  Rig scripted;
  scripted.run("<Down><Down><Down><Up>z");
  EXPECT_EQ(pane_differences(parse_pane(term.capture_colours(), 25), scripted.pc.video), "");

  term.send({"Q"});
  EXPECT_EQ(term.wait_status(), 0);
}

TEST(MainMenuInTmux, OnAnEightColourTerminalBrightColoursAreBold) {
  if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
  TmuxSession term(EPROM_BINARY, 80, 25, "xterm");
  ASSERT_TRUE(term.wait_for_text("Enter selection")) << term.capture_text();
  term.send({"Down", "9"});
  ASSERT_TRUE(term.wait_for_text("Invalid function was called")) << term.capture_text();
  Rig scripted;
  scripted.run("<Down>9");
  EXPECT_EQ(pane_differences(parse_pane(term.capture_colours(), 25), scripted.pc.video), "");
  term.send({"q"});
  EXPECT_EQ(term.wait_status(), 0);
}

// The terminal sends Alt+Q as Esc and Q in one write: one key, with character code 0, which
// the menus ignore as they ignore every key of the BIOS's they have no use for, and which
// starts a pass at the install prompt as any key but Esc does. An Esc alone, and a letter
// typed after it, stay two keys. The meta form (the byte with its high bit set, no character
// in UTF-8) is one key as well.
TEST(MainMenuInTmux, AltWithALetterIsOneKeyWithCharacterCodeZero) {
  if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
  TmuxSession term(EPROM_BINARY);
  ASSERT_TRUE(term.wait_for_text("Enter selection"));
  term.send({"M-q", "M-x", "M-m", "M-Q", "s"});
  ASSERT_TRUE(term.wait_for_text("Enter EPROM type")) << term.capture_text();
  term.send({"M-5", "2"});
  ASSERT_TRUE(term.wait_for_text("Current Eprom Type:2764A")) << term.capture_text();
  Rig scripted;
  scripted.run("<Alt-Q><Alt-X><Alt-M><Alt-Q>s<Alt-5>2");
  EXPECT_EQ(pane_differences(parse_pane(term.capture_colours(), 25), scripted.pc.video), "");

  for (const char* meta : {"send-keys M-q", "send-keys -H f1"}) {
    term.send({"v"});
    ASSERT_TRUE(term.wait_for_text("Press any key to begin")) << term.capture_text();
    term.tmux(meta);
    ASSERT_TRUE(term.wait_for_text("Verify error occurred")) << meta << "\n" << term.capture_text();
    term.send({"Escape"});
    ASSERT_TRUE(term.wait_for_text("Enter selection")) << term.capture_text();
  }

  term.send({"Escape"});
  ASSERT_TRUE(term.wait_for_text("Invalid function was called")) << term.capture_text();
  term.send({"q"});
  EXPECT_EQ(term.wait_status(), 0);
}

TEST(MainMenuInTmux, EnterOnTheLastEntryEndsTheProgram) {
  if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
  TmuxSession term(EPROM_BINARY);
  ASSERT_TRUE(term.wait_for_text("Enter selection"));
  // Thirteen steps bring the bar to the entry that ends the program, so the number depends on
  // where that entry stands in the menu.
  term.send(std::vector<std::string>(13, "Down"));
  term.send({"Enter"});
  EXPECT_EQ(term.wait_status(), 0);
}

}  // namespace
}  // namespace eprom::testing
