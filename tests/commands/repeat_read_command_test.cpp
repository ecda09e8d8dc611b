// read --reads N as a user runs it: the cells named unstable are the flaky ones and no others,
// with the bits that moved; the image is written only as the vote; the record names the cells
// the way the report reads them.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "host/binary.h"

namespace eprom::testing {
namespace {

using nlohmann::json;

std::string some_code(uint32_t size) {
  std::string s(size, '\0');
  for (uint32_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 29 + 5) ^ (i >> 4));
  return s;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The cells the last read's record names, address and bits moved; `count` as it counts them.
std::map<uint32_t, uint32_t> unstable_in(const std::string& log, uint32_t& count) {
  const std::vector<std::string> lines = lines_of(log);
  std::map<uint32_t, uint32_t> cells;
  count = 0;
  if (lines.empty()) return cells;
  const json record = json::parse(lines.back());
  if (!record.contains("unstable")) return cells;
  count = record["unstable"]["count"].get<uint32_t>();
  for (const json& cell : record["unstable"]["first"])
    cells[cell["address"].get<uint32_t>()] = cell["moved"].get<uint32_t>();
  return cells;
}

TEST(RepeatReadCommand, NamesExactlyTheFlakyCellsAndBits) {
  struct Case {
    const char* name;
    std::string chip;  // --chip settings after the type
    std::map<uint32_t, uint32_t> unstable;
  };
  const std::vector<Case> cases = {
      {"a sound part", "", {}},
      {"one bit of one cell", ",flaky=0x0123:0x08", {{0x0123, 0x08}}},
      {"two bits of a run of cells",
       ",flaky=0x1000-0x1003:0x81",
       {{0x1000, 0x81}, {0x1001, 0x81}, {0x1002, 0x81}, {0x1003, 0x81}}},
      {"rules at both ends of the part",
       ",flaky=0x0000:0x01,flaky=0x1FFF:0xF0",
       {{0x0000, 0x01}, {0x1FFF, 0xF0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    write_file(dir.file("socket.bin"), some_code(0x2000));
    const BinaryRun run =
        run_binary("read -t 2764 --reads 12 --log read.log --socket socket.bin --chip 2764" +
                       c.chip + ",seed=7 out.bin",
                   dir.path());
    uint32_t count = 0;
    EXPECT_EQ(unstable_in(read_file(dir.file("read.log")), count), c.unstable) << run.out;
    EXPECT_EQ(count, c.unstable.size());
    EXPECT_NE(read_file(dir.file("read.log")).find("\"unstable\":{\"reads\":12,"),
              std::string::npos)
        << "the last read's record tells of the comparison, unstable cells or none";
    if (c.unstable.empty()) {
      EXPECT_EQ(run.status, 0) << run.out;
      EXPECT_TRUE(read_file(dir.file("out.bin")) == some_code(0x2000));
    } else {
      EXPECT_EQ(run.status, 1) << run.out;
      EXPECT_NE(run.out.find("nothing written"), std::string::npos) << run.out;
      EXPECT_FALSE(std::ifstream(dir.file("out.bin")).good()) << "no image without --vote";
    }
  }
}

// The vote keeps every bit that held still and takes each moving bit as most reads gave it, so
// with a part whose cells fade in one bit the vote differs from the part in that bit at most.
TEST(RepeatReadCommand, VoteWritesTheMajorityAndStillFails) {
  ScratchDir dir;
  const std::string code = some_code(0x2000);
  write_file(dir.file("socket.bin"), code);
  const BinaryRun run = run_binary(
      "read -t 2764 --reads 5 --vote --socket socket.bin --chip 2764,flaky=0x0200-0x020F:0x04,"
      "seed=3 out.bin",
      dir.path());
  EXPECT_EQ(run.status, 1) << "the part is unstable, vote or not:\n" << run.out;
  EXPECT_NE(run.out.find("most of the 5 reads"), std::string::npos) << run.out;
  const std::string vote = read_file(dir.file("out.bin"));
  ASSERT_EQ(vote.size(), code.size());
  for (uint32_t a = 0; a < code.size(); ++a) {
    const bool flaky = a >= 0x0200 && a <= 0x020F;
    EXPECT_EQ(vote[a] & (flaky ? ~0x04 : ~0), code[a] & (flaky ? ~0x04 : ~0)) << a;
  }
}

// Many cells: the first ones are named, then a count, and no line passes 80 columns even where
// a cell was read as eight different values.
TEST(RepeatReadCommand, ManyCellsFitTheTerminal) {
  ScratchDir dir;
  const BinaryRun run = run_binary(
      "read -t 2764 --reads 8 --chip 2764,flaky=0x0100-0x01FF,seed=11 out.bin", dir.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("256 cells unstable"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("0x0100: read "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("more, the last at 0x01FF"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("0x01FF: read"), std::string::npos) << "only the first are named";
  for (const std::string& line : lines_of(run.out)) EXPECT_LE(line.size(), 80u) << line;
}

// The record's cells are the ones the report reads.
TEST(RepeatReadCommand, TheReportSeesTheUnstableCells) {
  ScratchDir dir;
  const BinaryRun read = run_binary(
      "read -t 2764 --reads 6 --log read.log --chip 2764,flaky=0x0ABC:0x40,seed=2 out.bin",
      dir.path());
  ASSERT_EQ(read.status, 1) << read.out;
  EXPECT_EQ(lines_of(read_file(dir.file("read.log"))).size(), 6u) << "a record for each read";
  const BinaryRun report = run_binary("report read.log", dir.path());
  EXPECT_EQ(report.status, 0) << report.out;
  EXPECT_NE(report.out.find("0x0ABC"), std::string::npos) << report.out;
  EXPECT_NE(report.out.find("D6"), std::string::npos) << report.out;
}

}  // namespace
}  // namespace eprom::testing
