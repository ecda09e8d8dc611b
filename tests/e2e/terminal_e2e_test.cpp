// The terminal is left as it was found, whatever ends the program, and the program copes with
// a terminal that is too small for a while or has no colours.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "e2e/tmux_session.h"
#include "host/binary.h"

namespace eprom::testing {
namespace {

bool have_tmux() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

// The program between two `stty -g` readings of its terminal, after `prefix` (shell commands
// that set the program's limits).
std::string between_stty(const ScratchDir& dir, const std::string& args,
                         const std::string& prefix = "") {
  return "stty -g > '" + dir.file("before") + "'; (" + prefix + EPROM_BINARY + " " + args +
         "); s=$?; stty -g > '" + dir.file("after") + "'; (exit $s)";
}

// Sends SIGTERM to the program in this pane alone: the pane's shell leads a session of its own.
void terminate_program(const TmuxSession& term) {
  std::string session = term.tmux("display-message -p '#{pane_pid}'");
  while (!session.empty() && session.back() == '\n') session.pop_back();
  ASSERT_FALSE(session.empty());
  std::system(("pkill -TERM -s " + session + " -f '^" + std::string(EPROM_BINARY) + "'").c_str());
}

struct EndCase {
  const char* name;
  const char* prefix;  // shell commands before the program
  const char* args;
  std::vector<std::string> keys;  // tmux keys before the end
  const char* waits_for;
  std::vector<std::string> ending;  // tmux keys; "TERM" sends the signal
  int status;
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class TerminalRestored : public ::testing::TestWithParam<EndCase> {};

TEST_P(TerminalRestored, AfterTheProgramEnds) {
  if (!have_tmux()) GTEST_SKIP() << "no tmux";
  const EndCase& c = GetParam();
  ScratchDir dir;
  TmuxSession term("cd '" + dir.path() + "' && " + between_stty(dir, c.args, c.prefix));
  ASSERT_TRUE(term.wait_for_text("Enter selection")) << term.capture_text();
  term.send(c.keys);
  ASSERT_TRUE(term.wait_for_text(c.waits_for)) << term.capture_text();
  for (const std::string& key : c.ending) {
    if (key == "TERM") {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));  // let the program get busy
      terminate_program(term);
    } else {
      term.send({key});
    }
  }
  EXPECT_EQ(term.wait_status(), c.status);
  EXPECT_FALSE(read_file(dir.file("before")).empty());
  EXPECT_EQ(read_file(dir.file("before")), read_file(dir.file("after")));
  EXPECT_EQ(term.capture_text().find("EPROM PROGRAMMER"), std::string::npos)
      << "the program's screen is gone: " << term.capture_text();
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    left.push_back(entry.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"after", "before"})) << "nothing else is left behind";
}

const EndCase kEnds[] = {
    {"quit", "", "", {}, "Enter selection", {"q"}, 0},
    {"ctrl_c_at_a_key_wait", "", "", {}, "Enter selection", {"C-c"}, 130},
    {"ctrl_backslash_at_a_key_wait", "", "", {}, "Enter selection", {"C-\\"}, 131},
    {"sigterm_at_a_key_wait", "", "", {}, "Enter selection", {"TERM"}, 143},
    {"ctrl_c_while_programming", "", "--realtime", {"p", "Enter", "x"}, "CAUTION", {"C-c"}, 130},
    {"ctrl_backslash_while_programming",
     "",
     "--realtime",
     {"p", "Enter", "x"},
     "CAUTION",
     {"C-\\"},
     131},
    {"sigterm_while_programming", "", "--realtime", {"p", "Enter", "x"}, "CAUTION", {"TERM"}, 143},
    // A command that reads nothing: the listing waits at its first line, up to 10 s, and the
    // signal must not wait with it.
    {"sigterm_while_a_printer_command_stalls",
     "",
     "--printer '|sleep 60'",
     {"h"},
     "into socket",
     {"Enter", "TERM"},
     143},
    // An 8 KB image past a 4 KB file-size limit: the write fails, nothing is saved, nothing is
    // left behind, and the program goes on.
    {"save_past_the_file_size_limit",
     "ulimit -f 4; ",
     "",
     {"j", "old.bin", "Enter"},
     "Write error - file not saved",
     {"x", "q"},
     0},
};

INSTANTIATE_TEST_SUITE_P(Ends, TerminalRestored, ::testing::ValuesIn(kEnds),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TerminalInTmux, ARealTimePassShowsItsStatusLineMoving) {
  if (!have_tmux()) GTEST_SKIP() << "no tmux";
  TmuxSession term(std::string(EPROM_BINARY) + " --realtime");
  ASSERT_TRUE(term.wait_for_text("Enter selection"));
  term.send({"p", "Enter", "x"});
  ASSERT_TRUE(term.wait_for_text("CAUTION: Do not remove eprom!!")) << term.capture_text();
  const std::regex status("^Programming {21}ADDR:  ([0-9A-F]{4})   ROM: 00  RAM: 00\n");
  std::smatch first, later;
  const std::string a = term.capture_text();
  ASSERT_TRUE(std::regex_search(a, first, status)) << a;
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const std::string b = term.capture_text();
  ASSERT_TRUE(std::regex_search(b, later, status)) << b;
  EXPECT_LT(std::stoi(first[1], nullptr, 16), std::stoi(later[1], nullptr, 16));
  const PaneCells cells = parse_pane(term.capture_colours(), 25);
  EXPECT_EQ(cells[0][0].attribute, 0x07);
  EXPECT_EQ(cells[0][32].attribute, 0x07);
  term.send({"C-c"});
  EXPECT_EQ(term.wait_status(), 130);
}

TEST(TerminalInTmux, TooSmallShowsANoteUntilResizedAndKeysAreNotLost) {
  if (!have_tmux()) GTEST_SKIP() << "no tmux";
  TmuxSession term(EPROM_BINARY);
  ASSERT_TRUE(term.wait_for_text("Enter selection"));
  term.resize(60, 20);
  ASSERT_TRUE(term.wait_for_text("needs a terminal of 80x25")) << term.capture_text();
  term.resize(80, 25);
  ASSERT_TRUE(term.wait_for_text("Enter selection")) << term.capture_text();
  term.send({"a"});
  EXPECT_TRUE(term.wait_for_text("Enter algorithm type")) << term.capture_text();
  term.send({"s", "q"});
  EXPECT_EQ(term.wait_status(), 0);
}

TEST(TerminalInTmux, WithoutTermItSaysWhatIsMissingAndLeavesTheTerminalAlone) {
  if (!have_tmux()) GTEST_SKIP() << "no tmux";
  ScratchDir dir;
  TmuxSession term(between_stty(dir, ""), 80, 25, "");
  EXPECT_EQ(term.wait_status(), 2);
  EXPECT_NE(term.capture_text().find("eprom: TERM is not set"), std::string::npos)
      << term.capture_text();
  EXPECT_EQ(read_file(dir.file("before")), read_file(dir.file("after")));
}

TEST(TerminalInTmux, WithoutColoursTheBarIsInReverseVideo) {
  if (!have_tmux()) GTEST_SKIP() << "no tmux";
  TmuxSession term(EPROM_BINARY, 80, 25, "vt100");
  ASSERT_TRUE(term.wait_for_text("Enter selection"));
  term.send({"Down"});
  // The key reaches the program in its own time: the pane is looked at once the bar has moved.
  EXPECT_TRUE(term.wait_for_colours("\x1b[7mg")) << term.capture_colours();
  const std::string pane = term.capture_colours();
  EXPECT_EQ(pane.find("\x1b[7mm"), std::string::npos) << "the bar has left the first entry";
  term.send({"x"});
  EXPECT_EQ(term.wait_status(), 0);
}

}  // namespace
}  // namespace eprom::testing
