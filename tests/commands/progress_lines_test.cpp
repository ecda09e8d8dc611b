// --progress as a user or a program reads it: JSON Lines on standard error, terminal or not,
// the bar only where standard error is a terminal and nothing asks otherwise, and a signal's
// message that says how far the command got.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/binary.h"

namespace eprom::testing {
namespace {

// Runs the built program with its progress options and checks what a reader of its output gets:
// JSON lines, a drawn bar, or a closing message after a signal. Each test walks a table of cases
// and gives every case its own scratch directory, where the command finds its files and leaves its
// output. The first test lets the command run to its end, the second gives it a terminal, and the
// third stops it midway. The helper here passes over lines that do not begin with a step key,
// since the captured text can hold other output too.
std::vector<nlohmann::json> json_lines(const std::string& text) {
  std::vector<nlohmann::json> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("{\"step\"", 0) == 0) lines.push_back(nlohmann::json::parse(line));
  return lines;
}

// The cases mix runs that reach their total with runs cut short. A part of all zeros cannot take
// the image, so that run ends after reading; a dead cell at 0x0800 stops programming halfway
// through the 0x1000 bytes. Both still close with "finished", so only done against total tells
// them from a full run.
TEST(ProgressLines, JsonLinesFollowEachStepToTheEnd) {
  const std::string code = varied_bytes(0x1000);
  const struct {
    const char* name;
    std::string socket;
    std::string args;                // with image.bin holding the code
    std::vector<std::string> steps;  // as they begin, in order
    const char* end;                 // the last line's state
    bool all_done;                   // whether it says done == total
  } cases[] = {
      {"read", "", "read -t 2764 out.bin", {"reading"}, "finished", true},
      {"program",
       "",
       "program -t 2764 image.bin",
       {"reading", "programming", "verifying"},
       "finished",
       true},
      {"program, the image held already",
       code + std::string(0x1000, '\xFF'),
       "program -t 2764 image.bin",
       {"reading"},
       "finished",
       true},
      {"program refused: needs erasing",
       std::string(0x2000, '\0'),
       "program -t 2764 image.bin",
       {"reading"},
       "finished",
       false},
      {"programming that fails",
       "",
       "program -t 2764 --chip 2764,dead=0x0800 image.bin",
       {"reading", "programming"},
       "finished",
       false},
      {"verify with a short image",
       "",
       "verify -t 2764 --start 0x100 image.bin",
       {"reading", "verifying"},
       "finished",
       true},
      {"blank", "", "blank -t 2764", {"blank check"}, "finished", true},
      {"checksum", "", "checksum image.bin", {"checksum"}, "finished", true},
      {"quiet all the same", "", "blank -t 2764 -q", {"blank check"}, "finished", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    const BinaryRun run = run_with_files(dir, c.args + " --socket socket.bin --progress=json",
                                         {{"socket.bin", c.socket}, {"image.bin", code}});
    const std::vector<nlohmann::json> lines = json_lines(run.out);
    // The checks after the loop call back() on this list, which needs at least one element, so an
    // empty list has to end the test here.
    ASSERT_FALSE(lines.empty()) << run.out;
    std::vector<std::string> begun;
    // Kept across the steps and not set back at each one, so done must count on from reading
    // through programming to verifying.
    uint64_t done = 0;
    for (const nlohmann::json& line : lines) {
      for (const char* key : {"step", "address", "done", "total", "seconds_left", "state"})
        EXPECT_TRUE(line.contains(key)) << line;
      EXPECT_GE(line["done"].get<uint64_t>(), done) << "done never goes back: " << line;
      done = line["done"];
      EXPECT_LE(done, line["total"].get<uint64_t>()) << line;
      // Neighbouring lines of one step fold into one entry: reading, reading, programming gives
      // two. A step that came back after another would be entered again and fail the comparison
      // with the case's list.
      if (begun.empty() || begun.back() != line["step"]) begun.push_back(line["step"]);
    }
    EXPECT_EQ(begun, c.steps);
    EXPECT_EQ(lines.back()["state"], c.end);
    EXPECT_EQ(lines.back()["done"] == lines.back()["total"], c.all_done) << lines.back();
    // Leaves out the last line, whose state the case names. Whole objects are compared, so
    // neighbours may share an address or a count as long as some field differs.
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
      EXPECT_EQ(lines[i]["state"], "running");
      EXPECT_NE(lines[i], lines[i + 1]) << "a line is not written twice";
    }
  }
}

// Whether the bar is drawn, on a terminal (script(1) gives the command one and keeps what it
// wrote).
TEST(ProgressLines, TheBarOnlyOnATerminalAndWhenNothingAsksOtherwise) {
  if (std::system("command -v script >/dev/null") != 0) GTEST_SKIP() << "script missing";
  const struct {
    const char* name;
    const char* args;
    bool bar;
    bool json;
  } cases[] = {
      {"by default", "", true, false},
      {"--progress=bar", " --progress=bar", true, false},
      {"--progress=none", " --progress=none", false, false},
      {"--progress none", " --progress none", false, false},
      {"quiet", " -q", false, false},
      {"--json", " --json", false, false},
      {"--progress=json", " --progress=json", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    // A real-time blank check of a 2764: 0.3 s, long enough for the bar.
    const std::string command = "cd '" + dir.path() +
                                "' && unset SUDO_UID SUDO_GID; script -qec \"'" +
                                std::string(EPROM_BINARY) + "' blank -t 2764 --realtime" + c.args +
                                "\" /dev/null > typescript < /dev/null";
    // With -e, script(1) returns the exit status of the command it ran, so zero here also means
    // that the blank check itself succeeded.
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string seen = read_file(dir.file("typescript"));
    // The carriage return is part of the search: the bar goes back to the start of its line to be
    // drawn, which a plain message naming the step would not do.
    EXPECT_EQ(seen.find("\rblank check  0x") != std::string::npos, c.bar) << seen;
    EXPECT_EQ(seen.find("{\"step\":\"blank check\"") != std::string::npos, c.json) << seen;
  }
}

// The command is sent SIGTERM once its progress shows it in the step named.
TEST(ProgressLines, ASignalsMessageSaysHowFarTheCommandGot) {
  const struct {
    const char* name;
    std::vector<std::string> args;
    const char* step;
    // Ends at "0x" because the address reached when the signal lands differs from run to run.
    const char* says;
  } cases[] = {
      {"reading",
       {"read", "-t", "27512", "out.bin"},
       "reading",
       "eprom: read broken off by signal 15 (Terminated) while reading 0x0000-0xFFFF: the last "
       "byte read 0x"},
      {"programming",
       {"program", "-t", "27512", "image.bin"},
       "programming",
       "eprom: program broken off by signal 15 (Terminated) while programming 0x0000-0xFFFF: "
       "the last byte programmed 0x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    // Fills the whole 27512, which gives the programming case its range of 0x0000-0xFFFF.
    write_file(dir.file("image.bin"), varied_bytes(0x10000));
    std::vector<std::string> args = c.args;
    for (const char* more : {"--realtime", "--progress=json", "--socket", "socket.bin"})
      args.emplace_back(more);
    const pid_t pid = start_binary(args, dir.path(), "output");
    const std::string in_step = "{\"step\":\"" + std::string(c.step) + "\",\"address\":";
    // Until a line past the step's first byte shows (or the command has ended).
    for (int tries = 0; tries < 3000; ++tries) {
      const std::string seen = read_file(dir.file("output"));
      // Takes the latest line of the step, as the file still grows while it is polled. An address
      // of 0 followed by a comma means the first byte, and the wait goes on; an address such as
      // 512 ends it.
      const std::size_t at = seen.rfind(in_step);
      if (at != std::string::npos && seen.compare(at + in_step.size(), 2, "0,") != 0) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGTERM);
    // The shell's convention for death by a signal: 128 + 15 = 143.
    EXPECT_EQ(finish_binary(pid), 128 + SIGTERM);
    // The expected text is longer than 80 characters and holds no line break, so it is looked for
    // in the unwrapped output.
    const std::string out = unwrapped(read_file(dir.file("output")));
    EXPECT_NE(out.find(c.says), std::string::npos) << out;
    EXPECT_NE(out.find("; the card is left idle\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\"state\":\"stopped\"}"), std::string::npos) << out;
  }
}

}  // namespace
}  // namespace eprom::testing
