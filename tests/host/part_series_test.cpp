// A series of parts as an operator or a script runs it: the prompts, the parts' contents, the
// totals, the exit status, the record and what the report makes of it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "host/binary.h"

namespace eprom::testing {
namespace {

constexpr uint32_t kSize = 0x2000;  // a 2764
constexpr uint32_t kSlowCell = 0x0100;
constexpr uint32_t kDeadCell = 0x0200;
constexpr uint32_t kSerialField = 0x1FF0;  // --serial 0x1FF0:2:1000

// The image with a serial written little-endian at kSerialField.
std::string with_serial(std::string image, uint32_t serial) {
  image[kSerialField] = static_cast<char>(serial & 0xFF);
  image[kSerialField + 1] = static_cast<char>(serial >> 8);
  return image;
}

std::string code() {
  std::string s(kSize, '\0');
  for (uint32_t i = 0; i < kSize; ++i) s[i] = static_cast<char>((i * 13) ^ (i >> 5) ^ 0x5A);
  s[kSlowCell] = 0x12;
  s[kDeadCell] = 0x34;
  return s;
}

// The program in `dir` with standard input from the file `input` there.
BinaryRun run_with_input(const std::string& args, const ScratchDir& dir, const std::string& input) {
  write_file(dir.file("input"), input);
  return run_binary(args, dir.path(), "", "input");
}

std::vector<std::string> lines_with(const std::string& text, const std::string& word) {
  std::vector<std::string> out;
  std::size_t from = 0;
  while (from < text.size()) {
    std::size_t end = text.find('\n', from);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(from, end - from);
    if (line.find(word) != std::string::npos) out.push_back(line);
    from = end + 1;
  }
  return out;
}

bool has(const std::string& text, const std::string& what) {
  return text.find(what) != std::string::npos;
}

// Four parts, each in a socket file of its own, on a batch whose cell 0x0100 needs many
// pulses and whose cell 0x0200 never programs: part 1 already holds the dead cell's byte, part
// 2 holds programmed cells where the image wants 1s, part 3 is erased, part 4 is like part 1.
// Each part gets its serial number at 0x1FF0; the refused part leaves its number to the next.
TEST(PartSeries, MixedBatchGivesEachPartItsVerdict) {
  ScratchDir dir;
  const std::string image = code();
  write_file(dir.file("image.bin"), image);
  ASSERT_EQ(std::system(("mkdir '" + dir.file("parts") + "'").c_str()), 0);
  std::string holds_dead_byte(kSize, '\xFF');
  holds_dead_byte[kDeadCell] = image[kDeadCell];
  std::string programmed(kSize, '\xFF');
  programmed[0x1000] = 0x00;
  write_file(dir.file("parts/1.bin"), holds_dead_byte);
  write_file(dir.file("parts/2.bin"), programmed);
  write_file(dir.file("parts/3.bin"), std::string(kSize, '\xFF'));
  write_file(dir.file("parts/4.bin"), holds_dead_byte);

  const BinaryRun run = run_with_input(
      "program -t 2764 image.bin --count 4 --socket parts/%d.bin --log run.log "
      "--chip 2764,slow=0x0100:0x900,dead=0x0200 --serial 0x1FF0:2:1000 --serial-file next.txt "
      "--station 'bench 1'",
      dir, "\n\n\n");
  EXPECT_EQ(run.status, 1) << run.out;
  for (const char* prompt : {"Insert part 2 of 4, then press Enter (q to stop)",
                             "Insert part 3 of 4", "Insert part 4 of 4"})
    EXPECT_TRUE(has(run.out, prompt)) << prompt << "\n" << run.out;
  EXPECT_FALSE(has(run.out, "Insert part 1")) << "the first part is in the socket at the start";
  EXPECT_LT(run.out.find("verify 2764"), run.out.find("Insert part 2"))
      << "a part's verdict is out before the next part is asked for";
  EXPECT_TRUE(has(run.out, "series of 2764: 4 parts, 2 good, 1 refused, 1 failed")) << run.out;
  EXPECT_TRUE(has(run.out, "part 2: program 2764: needs erasing: 1 cell, first 0x1000")) << run.out;
  EXPECT_TRUE(has(run.out, "part 3: program 2764: programming failed at 0x0200")) << run.out;

  EXPECT_TRUE(has(run.out, "part 2: serial 1001 not given: it goes to the next part")) << run.out;
  EXPECT_TRUE(has(run.out, "part 3: serial 1001 is spent and not on the part")) << run.out;
  EXPECT_FALSE(has(run.out, "serial 1001 at")) << "the failed part does not carry it";
  EXPECT_TRUE(has(run.out, "next serial 1003; serial 1001 spent on no part")) << run.out;
  EXPECT_EQ(read_file(dir.file("next.txt")), "1003\n");
  EXPECT_EQ(read_file(dir.file("parts/1.bin")), with_serial(image, 1000));
  EXPECT_EQ(read_file(dir.file("parts/2.bin")), programmed) << "a refused part is not pulsed";
  const std::string third = read_file(dir.file("parts/3.bin"));
  EXPECT_EQ(third.substr(0, kDeadCell), image.substr(0, kDeadCell));
  EXPECT_EQ(third[kDeadCell], '\xFF');
  EXPECT_EQ(third.substr(kSerialField, 2), "\xFF\xFF") << "programming stopped at 0x0200";
  EXPECT_EQ(read_file(dir.file("parts/4.bin")), with_serial(image, 1002));

  const std::string log = read_file(dir.file("run.log"));
  const std::vector<std::string> parts = lines_with(log, "\"operation\":\"part\"");
  ASSERT_EQ(parts.size(), 4U) << log;
  const char* const outcomes[] = {"good", "refused", "failed", "good"};
  const char* const serials[] = {"1000", "null", "1001", "1002"};
  const char* const serial_outcomes[] = {"carried", "none", "spent", "carried"};
  for (std::size_t k = 0; k < parts.size(); ++k) {
    SCOPED_TRACE(parts[k]);
    EXPECT_TRUE(has(parts[k], "\"part\":" + std::to_string(k + 1)));
    EXPECT_TRUE(has(parts[k], std::string("\"outcome\":\"") + outcomes[k] + "\""));
    EXPECT_TRUE(has(parts[k], std::string("\"serial\":") + serials[k] + ",\"serial_outcome\":\"" +
                                  serial_outcomes[k] + "\""));
  }
  EXPECT_TRUE(has(parts[1], "\"kind\":\"needs-erasing\",\"count\":1"));
  const std::vector<std::string> series = lines_with(log, "\"operation\":\"series\"");
  ASSERT_EQ(series.size(), 1U) << log;
  EXPECT_TRUE(has(series[0], "\"parts\":4,\"good\":2,\"refused\":1,\"failed\":1")) << series[0];
  EXPECT_TRUE(has(series[0], "\"next_serial\":1003,\"spent_serials\":[1001]")) << series[0];
  // Every operation's record names its part; every line, the series' own too, its run.
  for (const std::string& line : lines_with(log, "\"key\":"))
    EXPECT_TRUE(has(line, "\"part\":")) << line;
  const std::size_t at = log.find("\"run\":\"");
  ASSERT_LT(at, log.find('\n')) << log;
  const std::string id = log.substr(at, log.find('"', at + 7) + 1 - at);
  for (const std::string& line : lines_with(log, "\"sequence\":")) {
    EXPECT_TRUE(has(line, id)) << line;
    EXPECT_TRUE(has(line, "\"station\":\"bench 1\"")) << line;
  }

  const BinaryRun report = run_binary("report run.log", dir.path());
  EXPECT_EQ(report.status, 0) << report.out;
  EXPECT_TRUE(has(report.out, "parts 4, good 2, refused 1, failed 1, yield 50.0%")) << report.out;
  EXPECT_TRUE(has(report.out, "0x0100         hard in 3 parts")) << report.out;
  EXPECT_TRUE(has(report.out, "0x0200         hard in 1 part, failed in 1")) << report.out;
}

struct StopCase {
  const char* name;
  std::string args;   // after "program -t 2764 image.bin"
  std::string input;  // the operator's answers
  int status;
  std::vector<std::string> says;
  std::vector<std::string> never_says;
};

// Where a series ends and what its status then is; each new part in the simulated socket,
// without --socket, is a fresh erased part of the type.
TEST(PartSeries, OperatorAndInputEndTheSeries) {
  const std::vector<StopCase> cases = {
      {"every part asked for",
       "--count 2",
       "\n",
       0,
       {"Insert part 2 of 2, then press Enter (q to stop)", "2 parts, 2 good, 0 refused"},
       {"Insert part 3", "stopped"}},
      {"q stops",
       "--count 3",
       "\nq\n",
       1,
       {"Insert part 3 of 3", "2 parts, 2 good", "stopped after 2 of 3"},
       {}},
      {"the end of the input stops",
       "--count 3",
       "",
       1,
       {"1 part, 1 good", "stopped after 1 of 3"},
       {"Insert part 3"}},
      {"repeat until q",
       "--repeat",
       "\n\n q \n",
       0,
       {"Insert part 2, then press Enter (q to stop)", "Insert part 4, then",
        "3 parts, 3 good, 0 refused, 0 failed"},
       {"stopped", "part 2 of"}},
      {"every part fails alike",
       "--count 2 --chip 2764,dead=0x0010",
       "\n",
       1,
       {"2 parts, 0 good, 0 refused, 2 failed"},
       {}},
      {"a part file that cannot serve",
       "--count 2 --socket p%d.bin",
       "\n",
       2,
       {"part 2: the socket file \"p2.bin\" holds 5 bytes", "1 part, 1 good"},
       {}},
  };
  for (const StopCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    write_file(dir.file("image.bin"), code());
    write_file(dir.file("p2.bin"), "short");
    const BinaryRun run = run_with_input("program -t 2764 image.bin " + c.args, dir, c.input);
    EXPECT_EQ(run.status, c.status) << run.out;
    for (const std::string& s : c.says) EXPECT_TRUE(has(run.out, s)) << s << "\n" << run.out;
    for (const std::string& s : c.never_says) EXPECT_FALSE(has(run.out, s)) << s << "\n" << run.out;
  }
}

TEST(PartSeries, CommandLinesASeriesRefuses) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"program -t 2764 image.bin --count 2 --socket 'p%s.bin'", "one %d"},
      {"program -t 2764 image.bin --count 2 --socket 'p%d-%d.bin'", "one %d"},
      {"program -t 2764 image.bin --count 2 --socket 'p%d%%.bin'", "one %d"},
      {"program -t 2764 image.bin --count 2 --socket one.bin", "one %d"},
      {"program -t 2764 image.bin --socket 'p%d.bin'", "add --count N or --repeat"},
      {"program -t 2764 image.bin --count 0", "1 or more"},
      {"program -t 2764 image.bin --count 2 --repeat", "--count and --repeat"},
      {"verify -t 2764 image.bin --count 2", "does not go with \"verify\""},
      {"program -t MC68701 image.bin --count 2", "not for the MC68701"},
  };
  for (const auto& [args, says] : cases) {
    SCOPED_TRACE(args);
    ScratchDir dir;
    write_file(dir.file("image.bin"), code());
    const BinaryRun run = run_binary(args + " --trace trace", dir.path());
    EXPECT_EQ(run.status, 2) << run.out;
    EXPECT_TRUE(has(run.out, says)) << run.out;
    EXPECT_EQ(read_file(dir.file("trace")), "") << "the card is untouched";
  }
}

struct SerialCase {
  const char* name;
  std::string args;    // after "program -t 2764 image.bin"
  std::string before;  // next.txt before the run; empty: none
  int status;
  const char* says;
  std::string after = {};  // next.txt after it
  uint32_t at = 0;         // where part 1 then holds
  std::string holds = {};  // these bytes; empty: the card is untouched, when the status is 2
};

// Where serials come from and where they go, and what is refused before the card is touched.
TEST(PartSeries, SerialNumbersFromTheFileIntoThePart) {
  const std::string field = "--serial 0x1FF0:2:1000 --serial-file next.txt";
  const std::vector<SerialCase> cases = {
      {"the file's number wins over FIRST", field, "1005\n", 0, "serial 1005 at 0x1FF0", "1006\n",
       kSerialField, "\xED\x03"},
      {"a missing file starts at FIRST", field, "", 0, "next serial 1001", "1001\n", kSerialField,
       "\xE8\x03"},
      {"one part without --count", "--serial 0x10:4:1234:bcd", "", 0, "1 part, 1 good", "", 0x10,
       std::string("\x00\x00\x12\x34", 4)},
      {"ascii digits", "--serial 0x10:3:7:ascii", "", 0, "serial 7 at 0x0010", "", 0x10, "007"},
      {"no serial after the field's last",
       "--count 3 --socket 'p%d.bin' --serial 0x10:1:254 --serial-file next.txt", "", 2,
       "part 3: serial 256 does not fit 1 byte as le", "256\n", 0x10, "\xFE"},
      {"a file that holds no number", field, "12 apples\n", 2,
       "the serial file \"next.txt\" does not hold one decimal number on one line", "12 apples\n"},
      {"a file past the field", field, "65536\n", 2, "which does not fit the serial field",
       "65536\n"},
      {"a field past the part", "--serial 0x1FFF:2:1", "", 2,
       "the serial field 0x1FFF-0x2000 lies outside the 2764"},
      {"--serial-file alone", "--serial-file next.txt", "", 2, "goes with --serial"},
  };
  for (const SerialCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    write_file(dir.file("image.bin"), code());
    if (!c.before.empty()) write_file(dir.file("next.txt"), c.before);
    const BinaryRun run = run_with_input(
        "program -t 2764 image.bin --socket part.bin --trace trace " + c.args, dir, "\n\n");
    EXPECT_EQ(run.status, c.status) << run.out;
    EXPECT_TRUE(has(run.out, c.says)) << run.out;
    EXPECT_EQ(read_file(dir.file("next.txt")), c.after);
    const std::string part = read_file(dir.file("part.bin")) + read_file(dir.file("p1.bin"));
    if (!c.holds.empty()) {
      EXPECT_EQ(part.substr(c.at, c.holds.size()), c.holds);
    }
    if (c.status == 2 && c.holds.empty()) {
      EXPECT_EQ(read_file(dir.file("trace")), "") << "the card is untouched";
      EXPECT_NE(access(dir.file("part.bin").c_str(), F_OK), 0) << "a refused run makes no socket";
    }
  }
}

// Every draw goes into the history first: one that cannot take lines is refused at the start.
TEST(PartSeries, AHistoryThatCannotTakeTheDrawsIsRefusedBeforeTheCard) {
  ScratchDir dir;
  write_file(dir.file("image.bin"), code());
  write_file(dir.file("next.txt"), "1000\n");
  ASSERT_EQ(std::system(("mkdir '" + dir.file("next.txt.history") + "'").c_str()), 0);
  const BinaryRun run = run_with_input(
      "program -t 2764 image.bin --socket part.bin --trace trace --serial 0x1FF0:2:1 "
      "--serial-file next.txt",
      dir, "");
  EXPECT_EQ(run.status, 2) << run.out;
  EXPECT_TRUE(has(run.out, "the serial file's history \"next.txt.history\"")) << run.out;
  EXPECT_EQ(read_file(dir.file("trace")), "") << "the card is untouched";
  EXPECT_EQ(read_file(dir.file("next.txt")), "1000\n");
}

// A serial field where the image has no data is programmed and verified with the image.
TEST(PartSeries, SerialFieldOutsideTheImagesData) {
  ScratchDir dir;
  write_file(dir.file("image.hex"), ":0400000001020304F2\n:00000001FF\n");
  const BinaryRun run =
      run_with_input("program -t 2764 image.hex --socket part.bin --serial 0x100:2:7", dir, "");
  EXPECT_EQ(run.status, 0) << run.out;
  std::string expected(kSize, '\xFF');
  expected.replace(0, 4, "\x01\x02\x03\x04");
  expected.replace(0x100, 2, std::string("\x07\x00", 2));
  EXPECT_EQ(read_file(dir.file("part.bin")), expected);
  EXPECT_TRUE(has(run.out, "verify 2764: 0x0000-0x0101")) << run.out;
}

// With --offset the serial field is in the image's addresses, as the HEX file's data are; a
// part's address below the offset is refused with the address to give.
TEST(PartSeries, WithAnOffsetTheSerialFieldTakesTheImagesAddresses) {
  const struct {
    const char* serial;
    int status;
    const char* says;
  } cases[] = {
      {"0xE100:2:7", 0, "serial 7 at 0xE100"},
      {"0x100:2:7", 2,
       "give it in the image's addresses, as the HEX or S-record file has them "
       "(0xE100 for the part's 0x0100)"},
      {"0xFFFF:2:7", 2,
       "the serial field 0xFFFF-0x10000 lies outside the 2764 (0xE000-0xFFFF "
       "with --offset 0xE000)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.serial);
    ScratchDir dir;
    write_file(dir.file("image.hex"), ":04E000000102030412\n:00000001FF\n");
    const BinaryRun run = run_with_input(
        std::string("program -t 2764 image.hex --offset 0xE000 --socket part.bin --serial ") +
            c.serial,
        dir, "");
    EXPECT_EQ(run.status, c.status) << run.out;
    EXPECT_TRUE(has(run.out, c.says)) << run.out;
    if (c.status == 0) {
      EXPECT_EQ(read_file(dir.file("part.bin")).substr(0x100, 2), std::string("\x07\x00", 2));
    } else {
      EXPECT_NE(access(dir.file("part.bin").c_str(), F_OK), 0) << "a refused run makes no socket";
    }
  }
}

// A signal that stops a series after a part drew its serial and before that part is programmed:
// the serial is spent, and the stop message, the record and the summary say which.
TEST(PartSeries, ASignalTellsTheSerialItSpent) {
  ScratchDir dir;
  write_file(dir.file("image.bin"), code());
  write_file(dir.file("next.txt"), "700\n");
  write_file(dir.file("input"), "\n");
  // In real time the part takes seconds to program: the signal comes while it does.
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.path().c_str()) != 0) _exit(126);
    const int in = open("input", O_RDONLY);
    const int out = open("out", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(in, 0);
    dup2(out, 1);
    dup2(out, 2);
    close_range(3, ~0U, 0);
    exec_binary({"program", "-t", "2764", "image.bin", "--count", "2", "--realtime", "--socket",
                 "p%d.bin", "--serial", "0x1FF0:2:1", "--serial-file", "next.txt", "--log",
                 "run.log"});
  }
  ASSERT_GT(pid, 0);
  // The draw has moved the file on: the part is about to be pulsed, or is being pulsed.
  for (int wait = 0; wait < 2000 && read_file(dir.file("next.txt")) != "701\n"; ++wait)
    usleep(10000);
  ASSERT_EQ(read_file(dir.file("next.txt")), "701\n");
  kill(pid, SIGINT);
  EXPECT_EQ(finish_binary(pid), 128 + SIGINT);

  const std::string out = read_file(dir.file("out"));
  EXPECT_TRUE(has(out, "serial 700 was spent by part 1, stopped before it was programmed")) << out;
  EXPECT_TRUE(has(out, "next serial 701; serial 700 spent on no part")) << out;
  const std::string log = read_file(dir.file("run.log"));
  const std::vector<std::string> parts = lines_with(log, "\"operation\":\"part\"");
  ASSERT_EQ(parts.size(), 1U) << log;
  EXPECT_TRUE(has(parts[0], "\"serial\":700,\"serial_outcome\":\"spent\"")) << parts[0];
  EXPECT_TRUE(has(parts[0], "\"outcome\":\"failed\"")) << parts[0];
  const std::vector<std::string> series = lines_with(log, "\"operation\":\"series\"");
  ASSERT_EQ(series.size(), 1U) << log;
  EXPECT_TRUE(has(series[0], "\"spent_serials\":[700]")) << series[0];
  // Without --station, every line names the host.
  char host[256] = {};
  ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
  for (const std::string& line : lines_with(log, "\"sequence\":"))
    EXPECT_TRUE(has(line, "\"station\":\"" + std::string(host) + "\"")) << line;
}

}  // namespace
}  // namespace eprom::testing
