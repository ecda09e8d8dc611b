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

using Runs = std::vector<std::pair<uint32_t, uint32_t>>;

Runs runs(const ProgramPlan& plan) {
  Runs out;
  for (const ProgramRun& r : plan.runs) out.emplace_back(r.start, r.length);
  return out;
}

// 64 cells: 0x12 in 0-3, 0x34 at 6, no data in 30-39, 0x56 at 41, 0xFF elsewhere.
std::vector<int> sample_cells() {
  std::vector<int> cells(64, 0xFF);
  for (int a = 0; a < 4; ++a) cells[a] = 0x12;
  cells[6] = 0x34;
  for (int a = 30; a < 40; ++a) cells[a] = -1;
  cells[41] = 0x56;
  return cells;
}

TEST(ProgramPlan, RunsSkipWhatThePartHoldsAlreadyAndTheGaps) {
  const Image image = image_of(sample_cells());
  std::vector<uint8_t> erased(64, 0xFF);
  std::vector<uint8_t> programmed = image.bytes;  // the same data again
  std::vector<uint8_t> first_half = erased;       // an earlier run that stopped at cell 4
  std::copy_n(image.bytes.begin(), 4, first_half.begin());
  std::vector<uint8_t> one_differs = programmed;  // one cell left to program, amid held ones
  one_differs[2] = 0xFF;
  std::vector<uint8_t> code_differs = programmed;
  code_differs[41] = 0xFF;
  const struct {
    const char* name;
    const std::vector<uint8_t>& part;
    bool all;
    Runs runs;
    uint32_t held;
  } cases[] = {
      // Cells 7 to 29 and 42 to 63 are 0xFF over 0xFF, 23 and 22 cells, long enough to skip;
      // the short run at 4 and 5 is pulsed along, as is cell 40 next to the gap.
      {"an erased part", erased, false, {{0, 7}, {40, 2}}, 45},
      // --all pulses every cell with data; the gap still cannot be pulsed.
      {"--all", erased, true, {{0, 30}, {40, 24}}, 0},
      {"the same data again", programmed, false, {}, 54},
      {"--all over the same data", programmed, true, {{0, 30}, {40, 24}}, 0},
      // The four cells held are a short run: pulsed with the cells after them.
      {"a part programmed up to cell 4", first_half, false, {{0, 7}, {40, 2}}, 45},
      {"one cell left amid held ones", one_differs, false, {{0, 3}}, 51},
      {"a short run with one cell to program", code_differs, false, {{40, 2}}, 52},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ProgramPlan plan = plan_programming(image, c.part, c.all);
    EXPECT_EQ(plan.needs_erasing, 0u);
    EXPECT_EQ(runs(plan), c.runs);
    EXPECT_EQ(plan.held, c.held);
    uint32_t pulsed = 0;
    for (const ProgramRun& r : plan.runs) pulsed += r.length;
    EXPECT_EQ(plan.pulsed_bytes, pulsed);
    EXPECT_EQ(plan.pulsed_bytes + plan.held, image.cells());
  }
}

TEST(ProgramPlan, NeedsErasingCountsCellsAndNamesASingleBit) {
  const Image image = image_of({0xFF, 0x0F, 0x08, 0x00, -1});
  const struct {
    const char* name;
    std::vector<uint8_t> part;
    uint32_t needs_erasing;
    uint32_t first;
    int bit;
  } cases[] = {
      // What the image needs, less bit 3 in cells 1 and 2, and 0 without data.
      {"one bit", {0xFF, 0x07, 0x00, 0x00, 0x00}, 2, 1, 3},
      {"two bits", {0x7F, 0x07, 0x00, 0x00, 0x00}, 3, 0, -1},
      // Where the part holds something other than 0xFF under the image's 0xFF, that cell needs
      // erasing: the decision is the part's, not the file's alone.
      {"a 0 under the image's 0xFF", {0xFE, 0x0F, 0x08, 0x00, 0x00}, 1, 0, 0},
      {"no data over a 0", {0xFF, 0x0F, 0x08, 0x00, 0x00}, 0, 0, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ProgramPlan plan = plan_programming(image, c.part, false);
    EXPECT_EQ(plan.needs_erasing, c.needs_erasing);
    if (c.needs_erasing == 0) continue;
    EXPECT_EQ(plan.first_to_erase, c.first);
    EXPECT_EQ(plan.erase_bit, c.bit);
  }
}

}  // namespace
}  // namespace eprom
