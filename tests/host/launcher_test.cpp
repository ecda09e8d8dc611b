/*
 * Runs the built program as a user would, through a shell in a scratch directory, and judges it by
 * its exit status, its output and the files it leaves. Key scripts take the place of a keyboard:
 * status 3 means the script ran out, 0 that the program was quit, and 2 that it refused to start,
 * with a message. Since relative names resolve in the scratch directory, a test writes its inputs
 * there first and reads the results back after the run. Later tests bring in file locks, FIFOs,
 * size limits and signals, where the order of steps decides whether a test proves its point or
 * hangs.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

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
  // A screen row is 80 characters and a newline, so the first 81 characters are the top row, which
  // must be blank after quitting.
  EXPECT_EQ(read_file(dir.file("screen")).substr(0, 81), std::string(80, ' ') + "\n");
  EXPECT_EQ(read_file(dir.file("trace")), "") << "the card is not touched at start-up";
}

TEST(Launcher, KeysComeFromStandardInputWithADash) {
  ScratchDir dir;
  // /dev/null ends at once, so this is an empty script again and gives the same status 3.
  const BinaryRun run = run_binary("--keys - --screen screen < /dev/null", dir.path());
  EXPECT_EQ(run.status, 3) << run.out;
}

TEST(Launcher, BadOptionsAndScriptsGiveOneLineAndStatusTwo) {
  ScratchDir dir;
  write_file(dir.file("bad-keys"), "ab<Nope>");
  for (const char* args :
       {"--bogus", "--keys", "--card isa", "--keys missing-file", "--keys .", "--keys bad-keys"}) {
    const BinaryRun run = run_binary(args, dir.path());
    EXPECT_EQ(run.status, 2) << args;
    EXPECT_EQ(run.out.rfind("eprom: ", 0), 0u) << args << ": " << run.out;
    // The first newline must also be the last character. With no output at all both sides would be
    // npos and agree, so it is the prefix check before this one that rules out silence.
    EXPECT_EQ(run.out.find('\n'), run.out.size() - 1) << "one line: " << run.out;
  }
  EXPECT_NE(run_binary("--keys bad-keys", dir.path()).out.find("<Nope>"), std::string::npos);
  EXPECT_EQ(run_binary("--keys .", dir.path()).out,
            "eprom: cannot read the key script \".\": Is a directory\n");
}

// An output file that cannot be written is refused when the run starts, not found out at its
// end after the part was programmed.
TEST(Launcher, OutputFilesThatCannotBeWrittenAreRefusedBeforeTheCardIsDriven) {
  ScratchDir dir;
  // These keys go on to program the part if the program gets as far as reading them. That is what
  // makes an untouched socket file below worth checking.
  write_file(dir.file("keys"), "s5p<Enter> q");
  std::system(("mkfifo '" + dir.file("fifo") + "'").c_str());
  std::system(("mkdir '" + dir.file("adir") + "'").c_str());
  write_file(dir.file("ro.bin"), std::string(0x800, '\xFF'));
  std::system(("chmod 444 '" + dir.file("ro.bin") + "'").c_str());
  struct Case {
    const char* option;
    const char* says;
  };
  for (const Case& c :
       {Case{"--screen nodir/screen", "cannot write the screen file \"nodir/screen\""},
        Case{"--screen adir", "cannot write the screen file \"adir\""},
        Case{"--trace nodir/trace", "cannot write the trace file \"nodir/trace\""},
        Case{"--fixture nodir/f.bin", "the fixture file \"nodir/f.bin\" cannot be made"},
        Case{"--fixture fifo", "the fixture file \"fifo\" is a FIFO"},
        Case{"--fixture ro.bin", "the fixture file \"ro.bin\" is read-only"}}) {
    // Each case starts without a socket file, so what is found afterwards comes from this run
    // alone.
    std::system(("rm -f '" + dir.file("chip.bin") + "'").c_str());
    const BinaryRun run = run_binary(
        std::string("--chip 27256 --socket chip.bin --keys keys ") + c.option, dir.path());
    EXPECT_EQ(run.status, 2) << c.option << ": " << run.out;
    EXPECT_EQ(run.out.rfind(std::string("eprom: ") + c.says, 0), 0u) << run.out;
    EXPECT_EQ(run.out.find('\n'), run.out.size() - 1) << "one line: " << run.out;
    const std::string part = read_file(dir.file("chip.bin"));
    // Empty covers a run refused before the socket file was filled. Otherwise all 0x8000 bytes,
    // the size of a 27256, must still read 0xFF, the erased state.
    EXPECT_TRUE(part.empty() || part == std::string(0x8000, '\xFF')) << c.option << ": programmed";
  }
}

TEST(Launcher, ASecondRunOnTheSameSocketFileIsRefusedWithOneLine) {
  ScratchDir dir;
  write_file(dir.file("keys"), "");
  ASSERT_EQ(mkfifo(dir.file("hold").c_str(), 0600), 0);
  // The first run waits for its keys on a FIFO that nobody writes until the second has run.
  const pid_t first = fork();
  // The child must leave through _exit if anything fails: a plain exit would run the test
  // program's own exit handlers and flush its buffers a second time. A successful execl does not
  // return.
  if (first == 0) {
    if (chdir(dir.path().c_str()) != 0) _exit(1);
    freopen("/dev/null", "w", stderr);
    execl(EPROM_BINARY, EPROM_BINARY, "--socket", "chip.bin", "--keys", "hold", nullptr);
    _exit(1);
  }
  bool held = false;  // the first run has the socket file locked
  // Tries for up to 5 seconds, 500 times 10 ms. The open fails until the first run has made the
  // file. After that, a lock that cannot be had without waiting means the first run holds it; one
  // that is granted is given back by the close.
  for (int tries = 0; tries < 500 && !held; ++tries) {
    const int fd = open(dir.file("chip.bin").c_str(), O_RDONLY);
    if (fd >= 0) {
      held = flock(fd, LOCK_EX | LOCK_NB) != 0;
      close(fd);
    }
    if (!held) usleep(10000);
  }
  // The second run has to come while the first still waits for keys. Its own script is empty, so
  // without the lock it would end with status 3.
  const BinaryRun second = run_binary("--socket chip.bin --keys keys", dir.path());
  // Let the first run go: its keys end the program.
  int fifo = -1;
  for (int tries = 0; tries < 500 && fifo < 0; ++tries) {
    // Opening a FIFO for writing without blocking fails until someone has it open for reading. A
    // blocking open would hang the test if the first run had died.
    fifo = open(dir.file("hold").c_str(), O_WRONLY | O_NONBLOCK);
    if (fifo < 0) usleep(10000);
  }
  if (fifo >= 0) {
    EXPECT_EQ(::write(fifo, "q", 1), 1);
    close(fifo);
  } else {
    // Without this the waitpid below could wait for ever on a run that never got its keys.
    kill(first, SIGKILL);
  }
  int status = 0;
  waitpid(first, &status, 0);
  // Checked after the child has been ended and collected, because a failed ASSERT leaves the test
  // at once and would leave the child behind.
  ASSERT_TRUE(held) << "the first run never locked the socket file";
  EXPECT_EQ(second.status, 2) << second.out;
  EXPECT_EQ(second.out, "eprom: the socket file \"chip.bin\" is in use by another run of eprom\n");
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the first run ends with q";
  // Status 3 is the empty script running out, which shows that the socket file could be opened and
  // locked again.
  EXPECT_EQ(run_binary("--socket chip.bin --keys keys", dir.path()).status, 3)
      << "free again once the first run has ended";
}

TEST(Launcher, WithoutATerminalOrKeysItSaysSo) {
  const BinaryRun run = run_binary("");  // standard input is /dev/null
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.out.find("terminal"), std::string::npos) << run.out;
}

TEST(Launcher, PastTheFileSizeLimitASaveFailsAndAListingStopsButTheProgramGoesOn) {
  ScratchDir dir;
  // 8 KB of limit (16 of the shell's 512-byte blocks): the 6 KB screen file fits, a 27128's 16 KB
  // image and a 2764's 39 KB listing do not.
  const struct {
    const char* keys;
    const char* message;
  } cases[] = {
      {"s3jold.bin<Enter>", "Write error - file not saved"},
      {"h ", "Printer not on line"},
  };
  for (const auto& c : cases) {
    write_file(dir.file("keys"), c.keys);
    // The limit is set in the shell before the program starts, and the program inherits it. The
    // status is echoed straight away because the next shell command would replace it. Writing past
    // the limit raises SIGXFSZ, which ends a process by default, so "status 3" shows that the
    // program lived on to the end of its script.
    const BinaryRun run = run_binary(
        "--keys keys --screen screen --printer paper.txt; echo \"status $?\"; ulimit -f unlimited",
        dir.path(), "ulimit -f 16; ");
    EXPECT_NE(run.out.find("status 3"), std::string::npos) << c.keys << ": " << run.out;
    EXPECT_NE(read_file(dir.file("screen")).find(c.message), std::string::npos)
        << read_file(dir.file("screen"));
  }
  // A save that fails halfway must leave neither a short image under the wanted name nor a working
  // file. The directory iterator skips "." and "..", so a name with a leading dot is a real
  // leftover.
  EXPECT_FALSE(std::filesystem::exists(dir.file("old.bin")));
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    EXPECT_NE(entry.path().filename().string().front(), '.') << "a hidden file left behind";
}

TEST(Launcher, APrinterCommandThatFailsAfterTheListingIsToldWhenTheProgramEnds) {
  ScratchDir dir;
  write_file(dir.file("keys"), "h ");
  // The single quotes carry the bar, the redirection and the semicolon through the shell to the
  // program. Since cat reads the whole listing before the command exits with 5, the writing
  // succeeds and the failure is known only when the command ends. The run's own status stays 3.
  const BinaryRun run =
      run_binary("--keys keys --screen screen --printer '|cat >/dev/null; exit 5'", dir.path());
  EXPECT_EQ(run.status, 3) << run.out;
  EXPECT_EQ(run.out,
            "eprom: the printer command \"cat >/dev/null; exit 5\" exited with status 5 after the "
            "listing had gone to it: the listing may not be printed\n");
  EXPECT_EQ(read_file(dir.file("screen")).find("Printer not on line"), std::string::npos)
      << "the listing itself came back as printed";
}

TEST(Launcher, AStopSignalWithoutATerminalEndsTheRunCleanly) {
  ScratchDir dir;
  // Programming a 27512 in real time takes about a minute; the signal comes early in the pass.
  write_file(dir.file("keys"), "s7p<Enter> ");
  // The wait hands on the status of the background run: 143 is 128 + 15, the number of SIGTERM.
  // The output is compared whole, so the program must not print anything of its own.
  const BinaryRun run = run_binary(
      "--realtime --chip 27512 --socket part.bin --keys keys & sleep 0.5; kill -TERM $!; "
      "wait $!; echo \"status $?\"",
      dir.path());
  EXPECT_EQ(run.out, "status 143\n");
  const std::string part = read_file(dir.file("part.bin"));
  // An ASSERT, because reading the first and last byte of an empty string below would be
  // undefined. A 27512 has 0x10000 bytes.
  ASSERT_EQ(part.size(), 0x10000u);
  EXPECT_EQ(part[0], '\0') << "what was programmed before the signal is in the socket file";
  EXPECT_EQ(part.back(), '\xFF') << "the pass was broken off";
}

// The menu and a command bind the same way: a binding refused at start gives one line, the same
// line, and status 2 in both.
TEST(Launcher, ABindingRefusedAtStartSaysTheSameInTheMenuAndInACommand) {
  ScratchDir dir;
  write_file(dir.file("keys"), "q");
  write_file(dir.file("plain.txt"), "");
  std::system(("mkdir '" + dir.file("adir") + "'").c_str());
  struct Case {
    const char* options;
    const char* command;  // one that takes the options
    const char* says;
  };
  // Each set of options is run twice, once with a key script and once with a command that accepts
  // it. The script holds just q, so a menu that started in spite of the bad option would end with
  // status 0 and be noticed.
  for (const Case& c : {
           Case{"--trace nodir/t.txt", "blank", "the trace file \"nodir/t.txt\": No such file"},
           Case{"--log nodir/log.jsonl", "blank", "the log file \"nodir/log.jsonl\""},
           Case{"--map plain.txt", "blank", "maps to \"plain.txt\": not a directory"},
           Case{"--socket adir", "blank", "the socket file \"adir\" is a directory"},
           Case{"--fixture nodir/f.bin", "blank", "the fixture file \"nodir/f.bin\" cannot be"},
           Case{"--chip 2716", "blank", "--chip takes 2764"},
           Case{"--card devport=nodir/port", "blank", "nodir/port for the card"},
           Case{"--printer '|'", "list", "--printer |COMMAND needs a command"},
       }) {
    const BinaryRun menu = run_binary(std::string("--keys keys ") + c.options, dir.path());
    const BinaryRun command =
        run_binary(std::string(c.command) + " -t 2764 " + c.options, dir.path());
    EXPECT_EQ(menu.status, 2) << c.options << ": " << menu.out;
    EXPECT_EQ(command.status, 2) << c.options << ": " << command.out;
    // Once both outputs are known to be equal, the checks that follow need to look at one of them
    // only.
    EXPECT_EQ(menu.out, command.out) << c.options;
    EXPECT_EQ(menu.out.rfind("eprom: ", 0), 0u) << menu.out;
    EXPECT_NE(menu.out.find(c.says), std::string::npos) << menu.out;
    EXPECT_EQ(menu.out.find('\n'), menu.out.size() - 1) << "one line: " << menu.out;
  }
}

TEST(Launcher, HelpAndVersion) {
  const BinaryRun help = run_binary("--help");
  EXPECT_EQ(help.status, 0);
  // Just the presence of each word is checked, so the help text can be reworded or reordered
  // without touching this test.
  for (const char* option : {"--keys", "--screen", "--trace", "--realtime", "--card", "--chip",
                             "--socket", "--fixture", "--printer", "--log", "--map", "stuck="})
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  EXPECT_EQ(run_binary("--version").status, 0);
}

}  // namespace
}  // namespace eprom::testing
