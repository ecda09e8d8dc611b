// `eprom report` as a user runs it, on logs the program itself wrote.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "host/binary.h"

namespace eprom::testing {
namespace {

// Two parts programmed from one image into fresh sockets, the second with a dead cell.
void two_parts(const ScratchDir& dir) {
  // The 256 bytes cover 0x0000 to 0x00FF, so the cell at 0x0010 made dead below is one the image
  // has to program. A failed ASSERT_EQ in here leaves only this helper, and the calling test runs
  // on.
  write_file(dir.file("img.bin"), std::string(256, '\x5A'));
  ASSERT_EQ(
      run_binary("program -t 2764 --socket a.bin img.bin --log run.log -q", dir.path()).status, 0);
  // Both runs name the same run.log, and the tests count on it holding both records afterwards.
  // Status 1 is what a run with a failed part must return.
  ASSERT_EQ(run_binary("program -t 2764 --socket b.bin --chip 2764,dead=0x0010 img.bin "
                       "--log run.log -q",
                       dir.path())
                .status,
            1);
}

// One good part out of two makes the yield 50.0%. The report itself must still end with status 0,
// since a failed part in the log is a finding and not an error of the command.
TEST(ReportCommand, SumsTheRunsOfALogAndDrawsTheChart) {
  ScratchDir dir;
  two_parts(dir);
  const BinaryRun run = run_binary("report run.log --chart chart.png", dir.path());
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("All 2 runs: parts 2, good 1, refused 0, failed 1, yield 50.0%"),
            std::string::npos)
      << run.out;
  // The dead cell counts in both figures: a cell that failed in a part is also hard in that part.
  EXPECT_NE(run.out.find("  0x0010         hard in 1 part, failed in 1, at most 15 pulses"),
            std::string::npos)
      << run.out;
  // A PNG starts with 8 signature bytes, then the 4-byte length and 4-byte type of its first
  // chunk, so width and height fill bytes 16 to 23. The size assertion keeps substr from throwing
  // on a short or empty file.
  const std::string png = read_file(dir.file("chart.png"));
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  // Both numbers are big-endian: 0x03E8 is 1000 and 0x03A2 is 930. The explicit length 8 is needed
  // because the literal holds zero bytes, the first of which would otherwise end the string.
  EXPECT_EQ(png.substr(16, 8), std::string("\0\0\x03\xE8\0\0\x03\xA2", 8)) << "1000 x 930";
}

TEST(ReportCommand, ABadLineIsToldWithItsPlaceAndTheRestIsReported) {
  ScratchDir dir;
  two_parts(dir);
  write_file(dir.file("more.log"), "{\"sequence\":1}\n\x1b[2Jgarbage\n");
  const BinaryRun run = run_binary("report run.log more.log", dir.path());
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.out.find("eprom: report: more.log:1: not a job record (no \"sequence\", "
                         "\"operation\" and \"outcome\"); the line is left out"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("eprom: report: more.log:2: not JSON (at byte 1); the line is left out"),
            std::string::npos)
      << run.out;
  // The total is still 2 runs, so neither bad line was counted; only the status of 2 and the
  // messages tell of them.
  EXPECT_NE(run.out.find("All 2 runs: parts 2"), std::string::npos) << run.out;
}

TEST(ReportCommand, ALogThatCannotBeReadOrAChartOverALogIsRefusedBeforeAnyReport) {
  ScratchDir dir;
  two_parts(dir);
  const std::string log_before = read_file(dir.file("run.log"));
  struct Case {
    const char* args;
    const char* says;
  };
  // The first case lists a readable log before the missing one, which shows that nothing is
  // reported until every log has been checked.
  for (const Case& k : {
           Case{"report run.log missing.log",
                "eprom: report: cannot read the log \"missing.log\": No such file or directory"},
           Case{"report .", "eprom: report: cannot read the log \".\": a directory"},
           Case{"report run.log --chart run.log",
                "eprom: the chart \"run.log\" is the same file as the job log \"run.log\""},
       }) {
    const BinaryRun run = run_binary(k.args, dir.path());
    EXPECT_EQ(run.status, 2) << k.args;
    // rfind with position 0 matches only at the very start, so the refusal must be the first thing
    // printed.
    EXPECT_EQ(run.out.rfind(k.says, 0), 0u) << k.args << ": " << run.out;
    EXPECT_EQ(run.out.find("Runs:"), std::string::npos) << k.args;
  }
  // The third case names the log as the chart's target, so a late check would show here as changed
  // bytes.
  EXPECT_EQ(read_file(dir.file("run.log")), log_before);
}

// A weak stretch of 256 cells in three parts is one range of 256 cells, in the text and in
// --json's objects, one a run and one of all.
TEST(ReportCommand, AWeakStretchIsCountedWholeAndJsonGivesTheSameFigures) {
  ScratchDir dir;
  // 0x2000 bytes fill the whole 2764, so the slow cells at 0x1200 and up are programmed too.
  write_file(dir.file("img.bin"), std::string(0x2000, '\x5A'));
  for (const char* socket : {"a.bin", "b.bin", "c.bin"})
    ASSERT_EQ(run_binary(std::string("program -t 2764 --socket ") + socket +
                             " --chip 2764,slow=0x1200-0x12FF:0x600 img.bin --log run.log -q",
                         dir.path())
                  .status,
              0);
  const BinaryRun text = run_binary("report run.log", dir.path());
  EXPECT_EQ(text.status, 0) << text.out;
  EXPECT_NE(text.out.find("(256 cells needed 2 pulses or more or failed, in 1 range):\n"
                          "  0x1200-0x12FF  hard in 3 parts, at most 3 pulses\n"),
            std::string::npos)
      << text.out;
  const BinaryRun json = run_binary("report run.log --json", dir.path());
  EXPECT_EQ(json.status, 0) << json.out;
  std::vector<nlohmann::json> objects;
  std::size_t from = 0;
  // Each turn parses one line up to its newline. Text after the last newline is not looked at, and
  // a line that is not JSON throws and fails the test.
  for (std::size_t end; (end = json.out.find('\n', from)) != std::string::npos; from = end + 1)
    objects.push_back(nlohmann::json::parse(json.out.substr(from, end - from)));
  // Three runs and one total make four; the assertion also guards the indexing below.
  ASSERT_EQ(objects.size(), 4u) << json.out;
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(objects[i]["report"], "run");
    EXPECT_EQ(objects[i]["good"], 1);
  }
  const nlohmann::json& all = objects[3];
  EXPECT_EQ(all["report"], "all");
  EXPECT_EQ(all["parts"], 3);
  EXPECT_EQ(all["hard_cells"], 256);
  // JSON has no hexadecimal numbers, so the range is in decimal: 4608 is 0x1200 and 4863 is
  // 0x12FF, both ends included.
  EXPECT_EQ(all["hard"],
            nlohmann::json::parse(
                R"([{"first":4608,"last":4863,"parts":3,"failed":0,"most_pulses":3}])"));
}

// Two stations given copies of one serial file put the same serials on their parts: the report
// over both logs tells each serial on two parts, on standard error and in the report, with
// status 1, and sums each station apart.
TEST(ReportCommand, ASerialOnTwoPartsAcrossStationsIsToldLoudly) {
  ScratchDir dir;
  write_file(dir.file("img.bin"), std::string(256, '\x5A'));
  write_file(dir.file("one.txt"), "100\n");
  write_file(dir.file("two.txt"), "100\n");
  write_file(dir.file("enter"), "\n\n");
  // Each station has its own serial file and log, so neither run can see the other's serials. With
  // a count of 2 starting from 100, both put 100 and 101 on their parts and end with status 0; the
  // clash shows only when the logs are read together.
  for (const char* station : {"one", "two"}) {
    const std::string args = std::string("program -t 2764 --count 2 --serial 0x10:2:100 ") +
                             "--serial-file " + station + ".txt --station bench-" + station +
                             " img.bin --log " + station + ".log -q";
    ASSERT_EQ(run_binary(args, dir.path(), "", "enter").status, 0) << args;
  }
  const BinaryRun run = run_binary("report one.log two.log", dir.path());
  EXPECT_EQ(run.status, 1) << run.out;
  // Serial 100 is looked for in the form of the error message and 101 in that of the report, so
  // both places are checked.
  for (const char* says :
       {"eprom: report: SERIAL 100 IS ON TWO PARTS: one.log:", "  !!! SERIAL 101 IS ON TWO PARTS",
        "  bench-one: 1 run, parts 2, good 2", "  bench-two: 1 run, parts 2, good 2"})
    EXPECT_NE(run.out.find(says), std::string::npos) << says << "\n" << run.out;
}

}  // namespace
}  // namespace eprom::testing
