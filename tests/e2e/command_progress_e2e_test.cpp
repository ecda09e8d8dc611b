// A command's progress bar in a real terminal: it moves during a real-time run and is gone
// when the verdict is printed; without a terminal on standard error there is none.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "e2e/tmux_session.h"
#include "host/binary.h"

namespace eprom::testing {
namespace {

std::string bar_line(const std::string& pane) {
  const std::size_t at = pane.find("blank check");
  return at == std::string::npos ? "" : pane.substr(at, pane.find('\n', at) - at);
}

TEST(CommandProgress, TheBarMovesInARealTimeRunAndGivesWayToTheVerdict) {
  ScratchDir dir;
  TmuxSession pane("cd '" + dir.path() + "' && '" + std::string(EPROM_BINARY) +
                   "' blank -t 27512 --realtime; sleep 30");
  ASSERT_TRUE(pane.wait_for_text("blank check", 3000)) << pane.capture_text();
  const std::string first = bar_line(pane.capture_text());
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  const std::string second = bar_line(pane.capture_text());
  EXPECT_NE(first, second) << "the address and the share move on";
  EXPECT_NE(second.find("B/s"), std::string::npos) << second;
  ASSERT_TRUE(pane.wait_for_text("blank 27512: 0x0000-0xFFFF", 10000)) << pane.capture_text();
  EXPECT_EQ(pane.capture_text().find("blank check"), std::string::npos) << "the bar is cleared";
}

TEST(CommandProgress, NoBarWhenStandardErrorIsNotATerminal) {
  ScratchDir dir;
  const BinaryRun run = run_binary("blank -t 2764 --realtime", dir.path());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out.find("blank check"), std::string::npos) << run.out;
}

}  // namespace
}  // namespace eprom::testing
