#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/ground/start_error.h"
#include "host/printer/printer_choice.h"
#include "host/printer/printer_targets.h"

namespace eprom {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

// A fresh directory for one test, removed with it.
struct TempDir {
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "eprom-printer-XXXXXX").string();
    path = mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  std::string file(const std::string& name) const { return (path / name).string(); }
  fs::path path;
};

std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Gives the status of each character.
std::vector<uint8_t> print(Printer& printer, const std::string& text) {
  std::vector<uint8_t> statuses;
  for (char c : text) statuses.push_back(printer.print_char(static_cast<uint8_t>(c)));
  return statuses;
}

std::vector<uint8_t> all(std::size_t n, uint8_t status) { return std::vector<uint8_t>(n, status); }

TEST(FilePrinter, AppendsEveryCharacterAsItComesAndEachJobToTheEnd) {
  TempDir dir;
  const std::string path = dir.file("paper.txt");
  std::ofstream(path) << "earlier\r\n";
  PathPrinter printer(path);
  EXPECT_EQ(print(printer, "AB"), all(2, 0x10));
  EXPECT_EQ(contents(path), "earlier\r\nAB") << "written through, before the job ends";
  printer.key_wait();
  EXPECT_EQ(print(printer, "C\r\n"), all(3, 0x10));
  printer.key_wait();
  EXPECT_EQ(contents(path), "earlier\r\nABC\r\n");
}

TEST(FilePrinter, TheDefaultIsAFileInTheDirectoryTheProgramStartedIn) {
  TempDir dir;
  const fs::path before = fs::current_path();
  fs::current_path(dir.path);
  auto printer = make_printer(PrinterAsked{});
  fs::current_path(before);
  EXPECT_FALSE(fs::exists(dir.file(kDefaultPrinterFile))) << "nothing is made before printing";
  EXPECT_EQ(print(*printer, "x"), all(1, 0x10));
  printer->key_wait();
  EXPECT_EQ(contents(dir.file(kDefaultPrinterFile)), "x");
}

TEST(FilePrinter, ATargetThatCannotBeOpenedIsNotOnLineJobAfterJob) {
  TempDir dir;
  for (const std::string& path :
       {std::string("/proc/nonexistent/x"), dir.path.string(), dir.file("no-dir/paper.txt"),
        std::string("/dev/eprom-no-such-printer")}) {
    PathPrinter printer(path);
    for (int job = 0; job < 2; ++job) {
      EXPECT_EQ(print(printer, "0000"), all(4, kPrinterIoError)) << path;
      printer.key_wait();
    }
  }
  EXPECT_FALSE(fs::exists("/dev/eprom-no-such-printer")) << "a missing device is not created";
}

TEST(FilePrinter, AFullDiskIsOutOfPaperForTheRestOfTheJob) {
  // /dev/full refuses every write with ENOSPC. It is a device, so it gets whole lines: the
  // failure shows at the LF.
  PathPrinter printer("/dev/full");
  EXPECT_EQ(print(printer, "ab\n"),
            (std::vector<uint8_t>{0x10, 0x10, kPrinterOutOfPaper | kPrinterIoError}));
  EXPECT_EQ(print(printer, "c"), all(1, kPrinterOutOfPaper | kPrinterIoError));
}

TEST(DevicePrinter, GetsWholeLinesAndEachJobOpensTheDeviceAgain) {
  // A pseudo-terminal stands in for the printer device: what reaches it is read on the master.
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const std::string device = ptsname(master);
  // Raw, so that the line discipline passes the bytes as they are; held open so that the
  // terminal keeps its settings between the jobs.
  const int slave = open(device.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  termios raw{};
  tcgetattr(slave, &raw);
  cfmakeraw(&raw);
  tcsetattr(slave, TCSANOW, &raw);
  auto pending = [&] {
    std::string got;
    char buf[256];
    const int flags = fcntl(master, F_GETFL);
    fcntl(master, F_SETFL, flags | O_NONBLOCK);
    for (ssize_t n; (n = read(master, buf, sizeof buf)) > 0;)
      got.append(buf, static_cast<std::size_t>(n));
    fcntl(master, F_SETFL, flags);
    return got;
  };
  PathPrinter printer(device);
  EXPECT_EQ(print(printer, "0000    41"), all(10, 0x10));
  EXPECT_EQ(pending(), "") << "held back until the line ends";
  EXPECT_EQ(print(printer, " \r\n"), all(3, 0x10));
  EXPECT_EQ(pending(), "0000    41 \r\n");
  printer.key_wait();
  EXPECT_EQ(print(printer, "next\r\n"), all(6, 0x10));
  EXPECT_EQ(pending(), "next\r\n");
  close(slave);
  close(master);
}

TEST(CommandPrinter, EachJobIsOneRunOfTheCommandFinishedAtTheKeyWait) {
  TempDir dir;
  // Every run of the command writes a file of its own.
  CommandPrinter printer("cat > \"$(mktemp " + dir.file("job.XXXXXX") + ")\"", true);
  printer.key_wait();
  EXPECT_TRUE(fs::is_empty(dir.path)) << "no job without a character";
  EXPECT_EQ(print(printer, "first\r\n"), all(7, 0x10));
  printer.key_wait();
  EXPECT_EQ(print(printer, "second\r\n"), all(8, 0x10));
  printer.key_wait();

  std::vector<std::string> jobs;
  for (const auto& entry : fs::directory_iterator(dir.path)) jobs.push_back(contents(entry.path()));
  std::sort(jobs.begin(), jobs.end());
  EXPECT_EQ(jobs, (std::vector<std::string>{"first\r\n", "second\r\n"}));
}

TEST(CommandPrinter, ReachesTheCommandThroughTheLauncherBinding) {
  TempDir dir;
  auto printer = make_printer({.target = "|cat > " + dir.file("p.txt"), .on_script = true});
  print(*printer, "0000\r\n");
  printer->key_wait();
  EXPECT_EQ(contents(dir.file("p.txt")), "0000\r\n");
}

TEST(CommandPrinter, ABarWithoutACommandIsRefusedAtStart) {
  for (const char* target : {"|", "|  "}) {
    EXPECT_THROW(make_printer({.target = target}), StartError) << target;
  }
}

// Prints up to `lines` listing-sized lines; gives the status of the first refused character,
// or 0x10 if all were taken.
uint8_t first_refusal(Printer& printer, int lines) {
  const std::string line = std::string(76, 'F') + "\r\n";
  for (int n = 0; n < lines; ++n) {
    for (char c : line) {
      const uint8_t status = printer.print_char(static_cast<uint8_t>(c));
      if (status != 0x10) return status;
    }
  }
  return 0x10;
}

constexpr int kLines2764 = 512;

TEST(CommandPrinter, ACommandThatEndsOrCannotStartIsNotOnLineAndThePipeKillsNothing) {
  // Even when the command has not ended yet by the time the pipe is full, a 2764's listing
  // does not vanish into it. The operator is told how the command ended, where it failed.
  const struct {
    const char* command;
    const char* reason;
  } cases[] = {
      {"true", "Broken pipe"},
      {"exit 3", "exited with status 3"},
      {"kill -KILL $$", "ended by signal 9 (Killed)"},
      {"no-such-command-for-the-printer", "exited with status 127"},
  };
  for (const auto& c : cases) {
    CommandPrinter printer(c.command, true);
    for (int job = 0; job < 2; ++job) {
      EXPECT_EQ(first_refusal(printer, kLines2764), kPrinterIoError) << c.command;
      EXPECT_EQ(printer.refusal_reason(), c.reason) << c.command;
      EXPECT_EQ(printer.print_char('F'), kPrinterIoError) << "the rest of the job is refused";
      printer.key_wait();
    }
  }
}

TEST(CommandPrinter, ACommandThatFailsOrEndsEarlyIsNotOnLineWhileTheListingRuns) {
  // Each of these could let a listing that fits in the pipe (eight lines here) come back as
  // printed. Every run must stop the listing, whatever the command's timing.
  for (const char* command : {"false", "true", "exit 1", "cat >/dev/full", "head -c 100 >/dev/null",
                              "read line; exit 0"}) {
    for (int run = 0; run < 5; ++run) {
      CommandPrinter printer(command, true);
      std::vector<std::string> late;
      printer.add_failure_after_job_listener(
          [&](const LateFailure& f) { late.push_back(f.message); });
      EXPECT_EQ(first_refusal(printer, 8), kPrinterIoError) << command;
      printer.key_wait();
      EXPECT_TRUE(late.empty()) << "told on the screen already: " << late.front();
    }
  }
}

TEST(CommandPrinter, ALineEndIsAnsweredOnlyOnceTheCommandHasReadTheLine) {
  // The command reads one line, then stops reading but lives on. The second line fits in the
  // pipe, yet it is not printed: its LF times out.
  CommandPrinter printer("read -r line; exec sleep 2", true, milliseconds(100));
  EXPECT_EQ(print(printer, "0000 first\n"), all(11, 0x10));
  std::vector<uint8_t> second = all(12, 0x10);
  second.back() = kPrinterTimeOut;
  EXPECT_EQ(print(printer, "0010 second\n"), second);
  printer.key_wait();
}

TEST(CommandPrinter, AFailureThatShowsOnlyAfterTheLastLineIsToldAfterTheJob) {
  const struct {
    const char* command;
    const char* ending;
    std::optional<int> exit_status;
  } cases[] = {
      {"cat >/dev/null; exit 4", "exited with status 4", 4},
      {"cat >/dev/null; kill -KILL $$", "was ended by signal 9", std::nullopt},
  };
  for (const auto& c : cases) {
    CommandPrinter printer(c.command, true);
    std::vector<LateFailure> late;
    printer.add_failure_after_job_listener([&](const LateFailure& f) { late.push_back(f); });
    EXPECT_EQ(first_refusal(printer, 4), 0x10) << "the command took every line";
    EXPECT_TRUE(late.empty());
    printer.key_wait();
    ASSERT_EQ(late.size(), 1u) << c.command;
    const std::string& told = late[0].message;
    EXPECT_NE(told.find(std::string("\"") + c.command + "\""), std::string::npos) << told;
    EXPECT_NE(told.find(c.ending), std::string::npos) << told;
    EXPECT_EQ(late[0].exit_status, c.exit_status) << told;
  }

  // A command that succeeds has nothing to tell.
  CommandPrinter good("cat >/dev/null", true);
  std::vector<std::string> late;
  good.add_failure_after_job_listener([&](const LateFailure& f) { late.push_back(f.message); });
  EXPECT_EQ(first_refusal(good, kLines2764), 0x10);
  good.key_wait();
  EXPECT_TRUE(late.empty()) << late.front();
}

TEST(CommandPrinter, OneThatOutlivesItsJobIsToldWhenItFailsLaterOrNeverEnds) {
  // Each command takes its input, then runs on past the wait at the job's end. The first one
  // leaves its process number, so that the test can wait for its end however loaded the
  // machine is.
  // Named for this process: another build's suite may run the same test at the same time.
  const std::string pid_file =
      ::testing::TempDir() + "printer-command-pid-" + std::to_string(getpid());
  std::filesystem::remove(pid_file);
  const std::string ends = "cat >/dev/null; echo $$ >" + pid_file + "; sleep 0.2; exit 2";
  const struct {
    std::string command;
    bool ends;  // before the program does
    const char* told;
  } cases[] = {
      {ends, true, "exited with status 2"},
      {"cat >/dev/null; exec sleep 3", false, "still running when the program ended"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> late;
    {
      CommandPrinter printer(c.command, true, milliseconds(50));
      printer.add_failure_after_job_listener(
          [&](const LateFailure& f) { late.push_back(f.message); });
      EXPECT_EQ(first_refusal(printer, 1), 0x10);
      printer.key_wait();
      EXPECT_TRUE(late.empty()) << "still running";
      if (c.ends) {
        pid_t pid = 0;
        for (int looks = 0; looks < 1000 && pid == 0; ++looks) {
          std::ifstream(pid_file) >> pid;
          if (pid == 0) std::this_thread::sleep_for(milliseconds(10));
        }
        ASSERT_NE(pid, 0) << "the command never got so far";
        siginfo_t info{};
        waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT);  // left for the printer
      } else {
        std::this_thread::sleep_for(milliseconds(200));
      }
    }
    ASSERT_EQ(late.size(), 1u) << c.command;
    EXPECT_NE(late[0].find(c.told), std::string::npos) << late[0];
  }
}

TEST(CommandPrinter, ACommandThatStopsReadingTimesOutInsteadOfHangingTheProgram) {
  CommandPrinter printer("exec sleep 1", true, milliseconds(100));
  // Without the time limit the pipe would block until the command ended: an I/O error then.
  EXPECT_EQ(first_refusal(printer, kLines2764), kPrinterTimeOut);
  EXPECT_EQ(printer.print_char('F'), kPrinterTimeOut);
  printer.key_wait();
}

}  // namespace
}  // namespace eprom
