// Several reads of one part compared: the cells that moved, what was seen there, and the vote.

#include "commands/repeat_reads.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "device/passes.h"
#include "sim_rig.h"

namespace eprom::testing {
namespace {

using Reads = std::vector<std::vector<uint8_t>>;

struct CompareCase {
  const char* name;
  Reads reads;
  std::vector<std::string> unstable;  // describe_unstable of each
  std::vector<uint8_t> vote;
};

void PrintTo(const CompareCase& c, std::ostream* os) { *os << c.name; }

class CompareReads : public ::testing::TestWithParam<CompareCase> {};

TEST_P(CompareReads, NamesTheCellsThatMovedAndVotesEachBit) {
  const CompareCase& k = GetParam();
  const ReadComparison result = compare_reads(k.reads);
  std::vector<std::string> described;
  for (const UnstableCell& cell : result.unstable) described.push_back(describe_unstable(cell));
  EXPECT_EQ(described, k.unstable);
  EXPECT_EQ(result.vote, k.vote);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CompareReads,
    ::testing::Values(
        CompareCase{"SoundPart", {{0x12, 0x00, 0xFF}, {0x12, 0x00, 0xFF}}, {}, {0x12, 0x00, 0xFF}},
        CompareCase{"OneBitOnceOfThree",
                    {{0x00, 0x3C}, {0x00, 0x34}, {0x00, 0x3C}},
                    {"0x0001: read 3C twice, 34 once; D3 moved"},
                    {0x00, 0x3C}},
        // The first read is the odd one out: the vote is not the first read.
        CompareCase{"FirstReadOutvoted",
                    {{0x80}, {0x00}, {0x00}, {0x00}, {0x81}},
                    {"0x0000: read 80 once, 00 3 times, 81 once; D0 D7 moved"},
                    {0x00}},
        CompareCase{"EvenSplitVotesZero",
                    {{0xFF, 0x55}, {0xF7, 0x55}},
                    {"0x0000: read FF once, F7 once; D3 moved, D3 tied"},
                    {0xF7, 0x55}},
        // Bits vote one by one: D0 is 1 in three reads of four, D1 in two.
        CompareCase{"BitsVoteApart",
                    {{0x03}, {0x01}, {0x03}, {0x00}},
                    {"0x0000: read 03 twice, 01 once, 00 once; D0 D1 moved, D1 tied"},
                    {0x01}},
        CompareCase{"CellsInAddressOrder",
                    {{0x10, 0x20, 0x30}, {0x11, 0x20, 0xB0}},
                    {"0x0000: read 10 once, 11 once; D0 moved, D0 tied",
                     "0x0002: read 30 once, B0 once; D7 moved, D7 tied"},
                    {0x10, 0x20, 0x30}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CompareReads, RefusesFewerThanTwoReadsOrReadsOfDifferentLengths) {
  EXPECT_THROW(compare_reads(Reads{{0x00}}), std::invalid_argument);
  EXPECT_THROW(compare_reads(Reads{}), std::invalid_argument);
  EXPECT_THROW(compare_reads(Reads{{0x00}, {0x00, 0x01}}), std::invalid_argument);
}

// The menu's read pass, `reads` times, on a simulated part holding a pattern.
Reads read_passes(std::string_view chip_text, int reads) {
  SimRig rig(chip_text);
  select_type(rig.prog, '1');
  rig.insert(pattern(0x2000));
  Reads out;
  for (int n = 0; n < reads; ++n) {
    EXPECT_TRUE(rig.call(EPROM_BUF, " "));
    out.emplace_back(rig.prog.BUFFER.begin(), rig.prog.BUFFER.begin() + 0x2000);
  }
  return out;
}

TEST(CompareReads, ReadsOfAFlakyPartNameExactlyItsFlakyCellsAndBits) {
  const ReadComparison flaky =
      compare_reads(read_passes("2764,flaky=0x0123:0x10,flaky=0x1000-0x1002:0x81,seed=9", 16));
  std::vector<std::pair<uint32_t, uint8_t>> moved;
  for (const UnstableCell& cell : flaky.unstable) moved.emplace_back(cell.address, cell.moved);
  EXPECT_EQ(moved, (std::vector<std::pair<uint32_t, uint8_t>>{
                       {0x0123, 0x10}, {0x1000, 0x81}, {0x1001, 0x81}, {0x1002, 0x81}}));
  // Away from the flaky bits the vote is what the part holds.
  const auto held = pattern(0x2000);
  for (uint32_t a = 0; a < 0x2000; ++a) {
    const uint8_t bits = a == 0x0123 ? 0x10 : a >= 0x1000 && a <= 0x1002 ? 0x81 : 0x00;
    EXPECT_EQ(flaky.vote[a] & ~bits, held[a] & ~bits) << std::hex << a;
  }
  EXPECT_TRUE(compare_reads(read_passes("2764", 3)).unstable.empty());
}

}  // namespace
}  // namespace eprom::testing
