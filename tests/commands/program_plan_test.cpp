// What programming an image takes, decided from the part's contents.

#include "commands/program_plan.h"

#include <gtest/gtest.h>

#include <vector>

namespace eprom {
namespace {

Image image_of(const std::vector<int>& cells) {  // -1: no data
  Image image(static_cast<uint32_t>(cells.size()));
  for (std::size_t a = 0; a < cells.size(); ++a)
    if (cells[a] >= 0) image.set(static_cast<uint32_t>(a), static_cast<uint8_t>(cells[a]));
  return image;
}

std::vector<std::pair<uint32_t, uint32_t>> runs(const ProgramPlan& plan) {
  std::vector<std::pair<uint32_t, uint32_t>> out;
  for (const ProgramRun& r : plan.runs) out.emplace_back(r.start, r.length);
  return out;
}

TEST(ProgramPlan, RunsFollowTheDataAndSkipLongRunsOfErasedCells) {
  std::vector<int> cells(64, 0xFF);
  for (int a = 0; a < 4; ++a) cells[a] = 0x12;
  cells[6] = 0x34;                              // a short run of 0xFF (4, 5) is pulsed along
  for (int a = 30; a < 40; ++a) cells[a] = -1;  // a gap in the file
  cells[41] = 0x56;
  std::vector<uint8_t> erased(64, 0xFF);
  // Cells 7 to 29 and 42 to 63 are 0xFF over 0xFF: 23 and 22 cells, both long enough to skip;
  // cell 40 is a single 0xFF next to the gap, pulsed with 41.
  EXPECT_EQ(runs(plan_programming(image_of(cells), erased, false)),
            (std::vector<std::pair<uint32_t, uint32_t>>{{0, 7}, {40, 2}}));
  // --all pulses every cell with data; the gap still cannot be pulsed.
  EXPECT_EQ(runs(plan_programming(image_of(cells), erased, true)),
            (std::vector<std::pair<uint32_t, uint32_t>>{{0, 30}, {40, 24}}));
  // Where the part holds something other than 0xFF under the image's 0xFF, those cells are
  // pulsed: the decision is the part's, not the file's alone.
  std::vector<uint8_t> part = erased;
  part[20] = 0x00;
  const ProgramPlan refused = plan_programming(image_of(cells), part, false);
  EXPECT_EQ(refused.needs_erasing, 1u);
  EXPECT_EQ(refused.first_to_erase, 20u);
}

TEST(ProgramPlan, NeedsErasingCountsCellsAndNamesASingleBit) {
  const Image image = image_of({0xFF, 0x0F, 0x08, 0x00, -1});
  // The part holds what the image needs, less bit 3 in cells 1 and 2, and 0 without data.
  const ProgramPlan d3 = plan_programming(image, {0xFF, 0x07, 0x00, 0x00, 0x00}, false);
  EXPECT_EQ(d3.needs_erasing, 2u);
  EXPECT_EQ(d3.first_to_erase, 1u);
  EXPECT_EQ(d3.erase_bit, 3);
  const ProgramPlan two_bits = plan_programming(image, {0x7F, 0x07, 0x00, 0x00, 0x00}, false);
  EXPECT_EQ(two_bits.needs_erasing, 3u);
  EXPECT_EQ(two_bits.erase_bit, -1);
  // The same data again (a refresh) needs no erasing, and every cell with data is pulsed.
  const ProgramPlan refresh = plan_programming(image, {0xFF, 0x0F, 0x08, 0x00, 0x55}, false);
  EXPECT_EQ(refresh.needs_erasing, 0u);
  EXPECT_EQ(refresh.pulsed_bytes, 4u);
}

}  // namespace
}  // namespace eprom
