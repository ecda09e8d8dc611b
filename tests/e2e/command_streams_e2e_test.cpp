// A read to standard output when that is the terminal: records are shown, raw bytes refused.

#include <gtest/gtest.h>

#include <string>

#include "e2e/tmux_session.h"
#include "host/binary.h"

namespace eprom::testing {
namespace {

TEST(CommandStreamsE2e, RawBytesStayOffTheTerminal) {
  const struct {
    const char* args;
    const char* shows;
    const char* status;
  } cases[] = {
      {"read -t 2764 -", "a raw image is not written to a terminal", "status=2"},
      {"read -t 2764 --start 0x1FF0 --format ihex -", ":101FF000FFFFFFFF", "status=0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    ScratchDir dir;
    TmuxSession pane("cd '" + dir.path() + "' && '" + std::string(EPROM_BINARY) + "' " + c.args +
                     "; echo status=$?; sleep 30");
    ASSERT_TRUE(pane.wait_for_text(c.status, 5000)) << pane.capture_text();
    EXPECT_NE(pane.capture_text().find(c.shows), std::string::npos) << pane.capture_text();
  }
}

}  // namespace
}  // namespace eprom::testing
