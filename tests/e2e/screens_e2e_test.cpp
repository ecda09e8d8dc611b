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
  const char* args;        // options for both runs
  const char* script;      // keys in the --keys notation
  const char* shows;       // a text the pane shows once the keys have been taken
  const char* files = "";  // files both runs find in their directory: "NAME:SIZE,NAME:SIZE"
};

// Makes the case's files (each of its size, bytes counting up) in a new directory.
std::string make_directory(const ScratchDir& scratch, const std::string& name, const char* files) {
  const std::string dir = scratch.file(name);
  std::system(("mkdir -p '" + dir + "'").c_str());
  std::string list = files;
  for (std::size_t at = 0; at < list.size();) {
    std::size_t end = list.find(',', at);
    if (end == std::string::npos) end = list.size();
    const std::string entry = list.substr(at, end - at);
    const std::size_t colon = entry.rfind(':');
    std::string bytes(static_cast<std::size_t>(std::stoul(entry.substr(colon + 1))), '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i);
    write_file(dir + "/" + entry.substr(0, colon), bytes);
    at = end + 1;
  }
  return dir;
}

class ScreenInTmux : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(ScreenInTmux, MatchesTheScriptedRun) {
  if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "no tmux";
  const ScreenCase& c = GetParam();
  ScratchDir scratch;
  write_file(scratch.file("keys"), c.script);
  const BinaryRun scripted = run_binary("--keys ../keys --screen ../screen " + std::string(c.args),
                                        make_directory(scratch, "scripted", c.files));
  ASSERT_EQ(scripted.status, 3) << scripted.out;
  const ScreenFile want = parse_screen_file(read_file(scratch.file("screen")));
  ASSERT_TRUE(want.ok);

  const std::string dir = make_directory(scratch, "terminal", c.files);
  TmuxSession term("cd '" + dir + "' && " + EPROM_BINARY + " " + c.args);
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

// Cases by what a user reaches. The simulated part starts erased, the buffer zero.
const ScreenCase kScreens[] = {
    {"main_menu_refusal", "", "<Down><Down>9", "Invalid function"},
    {"printer_not_on_line", "--printer /proc/nonexistent/lp", "h ", "Printer not on line"},
    {"type_list_with_catalogue", "", "s<Down><Down><Down>", "Toshiba TMM27128AD"},
    {"type_refused", "", "s9", "Invalid EPROM type entered"},
    {"algorithm", "", "a", "Enter algorithm type"},
    {"start_address_entry", "", "p12", "Enter Starting address"},
    {"install_prompt", "--chip 27256", "s5p<Enter>", "Press any key to begin."},
    {"verify_mismatch_stop", "", "v  ", "Verify error occurred"},
    {"blank_check_back_to_menu", "", "b ", "Enter selection"},
    {"programming_failure_stop", "--chip 2764,dead=0x0003", "p<Enter> ",
     "Programming error occurred"},
    {"fixture_supply", "", "s8p", "Install external +21 volt supply."},
    {"fixture_socket", "", "s8p ", "Install MC68701 into 40 pin socket"},
    {"fixture_reset_and_lights", "", "s8p  ", "Doing so may cause damage"},
    {"file_name_entry", "", "jIMAGE.BIN", "Enter File name"},
    {"save_refused", "", "jnodir/x.bin<Enter>", "Path not found"},
    {"directory_browser", "", "d<Down><Right>", "M - Return to menu",
     "ROM.BIN:8192,notes.txt:100,long file name.data:10,Zeta.hex:3,a:1"},
    {"browser_load_error", "", "d<Down><Down><Down><Down><Down><Enter>", "Path not found",
     "ROM.BIN:8192"},
    {"checksum", "", "c", "Do you wish to add checksum to buffer?"},
    {"checksum_after_load", "", "kROM.BIN<Enter><Esc>c", "Checksum:", "ROM.BIN:2048"},
};

INSTANTIATE_TEST_SUITE_P(Screens, ScreenInTmux, ::testing::ValuesIn(kScreens),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace eprom::testing
