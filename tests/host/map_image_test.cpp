// A map read back as an image viewer shows it: the cells where the layout puts them, an address
// at the left of every few rows, and a legend that holds every colour the pass can give.

#include "host/record/map_image.h"

#include <gtest/gtest.h>
#include <png.h>

#include <set>
#include <string>
#include <vector>

#include "host/record_readers.h"

namespace eprom {
namespace {

constexpr Rgb kInk{0x20, 0x20, 0x20};

bool any_ink(const Picture& p, uint32_t x0, uint32_t x1, uint32_t y0, uint32_t y1) {
  for (uint32_t y = y0; y < y1 && y < p.height; ++y)
    for (uint32_t x = x0; x < x1 && x < p.width; ++x)
      if (p.at(x, y) == kInk) return true;
  return false;
}

TEST(MapImage, RowsAreAddressedAndEveryColourIsInTheLegend) {
  const auto pulses = [](uint32_t n) { return static_cast<CellState>(n); };
  struct Case {
    const char* pass;
    std::size_t cells;
    std::vector<CellState> legend;  // the colours the legend must show
  };
  std::vector<CellState> scale;
  for (uint32_t n = 1; n <= 15; ++n) scale.push_back(pulses(n));
  scale.push_back(CellState::kFailed);
  scale.push_back(CellState::kUntouched);
  const Case cases[] = {
      {"programming", 0x2000, scale},
      {"verify", 0x10000, {CellState::kMatch, CellState::kMismatch, CellState::kUntouched}},
      {"blank-check", 0x8000, {CellState::kMatch, CellState::kMismatch, CellState::kUntouched}},
      {"read", 0x4000, {CellState::kRead, CellState::kUntouched}},
      {"read", 0x800, {CellState::kRead, CellState::kUntouched}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pass) + ", " + std::to_string(c.cells) + " cells");
    JobRecord r;
    r.pass = c.pass;
    r.type = "27512";
    r.sequence = 3;
    r.invocation.run = "20261225T024242Z-12345-9f3a1c07";
    // Each cell in a state the pass gives, none of them the legend's first colour: what the
    // legend shows is its own.
    r.cells.assign(c.cells, c.legend.back());
    std::vector<uint8_t> png;
    std::string error;
    ASSERT_TRUE(encode_map_png(r, png, error)) << error;
    const Picture p = decoded(png);
    const MapLayout m = map_layout(c.cells);
    ASSERT_EQ(p.width, m.width);
    const uint32_t cells_bottom = m.top + m.rows * m.cell_height;
    ASSERT_GT(p.height, cells_bottom);
    EXPECT_EQ(m.rows * m.cell_height, kMapCellsHigh) << "every part's cells take the same room";
    EXPECT_GE(m.cell_height, 1u);
    EXPECT_GE(m.label_every * m.cell_height, 24u) << "addresses far enough apart to read";

    EXPECT_TRUE(any_ink(p, 0, p.width, 0, m.top)) << "a title and the columns' offsets";
    // An address at the top of each labelled row, and no ink between two addresses.
    for (uint32_t row = 0; row < m.rows; ++row) {
      const uint32_t y = m.top + row * m.cell_height;
      if (row % m.label_every == 0) {
        EXPECT_TRUE(any_ink(p, 0, m.left - 8, y, y + 2)) << "row " << row;
      } else if (row % m.label_every > 14 / m.cell_height) {
        EXPECT_FALSE(any_ink(p, 0, m.left - 8, y, y + m.cell_height)) << "row " << row;
      }
    }
    std::set<std::tuple<int, int, int>> below;
    for (uint32_t y = cells_bottom + 1; y < p.height; ++y)
      for (uint32_t x = 0; x < p.width; ++x) {
        const Rgb colour = p.at(x, y);
        below.insert({colour.r, colour.g, colour.b});
      }
    for (const CellState state : c.legend) {
      const Rgb colour = cell_colour(state);
      EXPECT_TRUE(below.contains({colour.r, colour.g, colour.b}))
          << "state " << static_cast<int>(state) << " is missing from the legend";
    }
  }
}

TEST(MapImage, AMapIsNamedByItsRunSequenceAndPass) {
  JobRecord r;
  r.sequence = 7;
  r.pass = "verify";
  r.invocation.run = "20261225T024242Z-12345-9f3a1c07";
  EXPECT_EQ(map_file_name(r), "20261225T024242Z-12345-9f3a1c07-007-verify.png");
  r.invocation.run.clear();
  r.pass.clear();
  EXPECT_EQ(map_file_name(r), "007-operation.png") << "a recorder told no run";
}

}  // namespace
}  // namespace eprom
