// A map read back as an image viewer shows it: the cells where the layout puts them, an address
// at the left of every few rows, and a legend that holds every colour the pass can give.

#include "host/record/map_image.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "host/binary.h"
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
  scale.push_back(CellState::kHeld);
  scale.push_back(CellState::kUntouched);
  const std::vector<CellState> held = {CellState::kErased, CellState::kZero, CellState::kData};
  const auto with = [&](std::vector<CellState> first, const std::vector<CellState>& then) {
    first.insert(first.end(), then.begin(), then.end());
    first.push_back(CellState::kUntouched);
    return first;
  };
  const Case cases[] = {
      {"programming", 0x2000, scale},
      {"verify", 0x10000, with({CellState::kMismatch}, held)},
      {"blank-check", 0x8000, {CellState::kMismatch, CellState::kErased, CellState::kUntouched}},
      {"read", 0x4000, with({}, held)},
      {"read", 0x800, with({}, held)},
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
    const Result<std::vector<uint8_t>> png = encode_map_png(r);
    ASSERT_TRUE(png.ok()) << png.error();
    const Picture p = decoded(png.value());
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

// Where the picture shows `colour` within the cells' frame: the box round it and how many pixels.
struct Seen {
  uint32_t left = UINT32_MAX, top = UINT32_MAX, right = 0, bottom = 0;
  uint32_t pixels = 0;
};

Seen seen_in_cells(const Picture& p, const MapLayout& m, Rgb colour) {
  Seen s;
  for (uint32_t y = m.top; y < m.top + m.rows * m.cell_height; ++y)
    for (uint32_t x = m.left; x < m.left + kMapCellsWide; ++x)
      if (p.at(x, y) == colour) {
        s.left = std::min(s.left, x);
        s.right = std::max(s.right, x + 1);
        s.top = std::min(s.top, y);
        s.bottom = std::max(s.bottom, y + 1);
        ++s.pixels;
      }
  return s;
}

// One failed, differing or unstable cell stands out at the picture's own size whatever the
// part: a mark 9 pixels square round it, in a colour the map's cells otherwise never take.
TEST(MapImage, ASingleFaultIsMarkedInAColourOfItsOwn) {
  struct Case {
    const char* pass;
    CellState everywhere;  // what the other cells are
    CellState fault;
    std::vector<CellState> others;  // every other colour the pass gives its cells
  };
  std::vector<CellState> programmed{CellState::kHeld, CellState::kUntouched};
  for (uint32_t n = 1; n <= 15; ++n) programmed.push_back(static_cast<CellState>(n));
  const std::vector<CellState> held = {CellState::kErased, CellState::kZero, CellState::kData,
                                       CellState::kUntouched};
  const Case cases[] = {
      {"programming", static_cast<CellState>(1), CellState::kFailed, programmed},
      {"blank-check", CellState::kErased, CellState::kMismatch, held},
      {"verify", CellState::kData, CellState::kMismatch, held},
      {"read", CellState::kZero, CellState::kUnstable, held},
  };
  for (const Case& c : cases)
    for (const std::size_t cells : {0x2000u, 0x4000u, 0x8000u, 0x10000u})
      for (const uint32_t address : {0x0000u, 0x1A37u, 0x1FFFu}) {
        SCOPED_TRACE(std::string(c.pass) + ", " + std::to_string(cells) + " cells, at " +
                     std::to_string(address));
        JobRecord r;
        r.pass = c.pass;
        r.cells.assign(cells, c.everywhere);
        r.cells[address] = c.fault;
        if (c.fault == CellState::kUnstable) r.unstable = UnstableCells{};
        const Result<std::vector<uint8_t>> png = encode_map_png(r);
        ASSERT_TRUE(png.ok()) << png.error();
        const Picture p = decoded(png.value());
        const MapLayout m = map_layout(cells);
        const Rgb mark = cell_colour(c.fault);
        for (const CellState other : c.others)
          EXPECT_FALSE(cell_colour(other) == mark) << "state " << static_cast<int>(other);
        const Seen s = seen_in_cells(p, m, mark);
        EXPECT_EQ(s.pixels, 81u) << "one mark, 9 pixels square, and nothing else of its colour";
        EXPECT_EQ(s.right - s.left, 9u);
        EXPECT_EQ(s.bottom - s.top, 9u);
        // Round the cell, or as near as the frame lets it be.
        const uint32_t x = m.left + (address % kMapRowCells) * m.cell_width + m.cell_width / 2;
        const uint32_t y = m.top + (address / kMapRowCells) * m.cell_height + m.cell_height / 2;
        EXPECT_LE(s.left, x + 1);
        EXPECT_GE(s.right + 1, x);
        EXPECT_LE(s.top, y + 1);
        EXPECT_GE(s.bottom + 1, y);
      }
}

// A read map shows what the part holds: erased, 00 and other data apart, so that a blank part,
// a half-programmed one and a full one (or one that repeats, a smaller part read as larger)
// look different, and a mirrored one is named so.
TEST(MapImage, AReadShowsWhatThePartHolds) {
  testing::ScratchDir dir;
  std::string data(0x1000, '\0');
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(0x11 + i % 0xEE);
  struct Case {
    const char* name;
    std::string part;
    double erased, zero, other;  // of the cells
  };
  const Case cases[] = {
      {"blank", std::string(0x2000, '\xFF'), 1, 0, 0},
      {"half", data + std::string(0x1000, '\xFF'), 0.5, 0, 0.5},
      {"zeroes and data", std::string(0x1000, '\0') + data, 0, 0.5, 0.5},
      {"mirrored", data + data, 0, 0, 1},
  };
  const MapLayout m = map_layout(0x2000);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::write_file(dir.file(std::string(c.name) + ".bin"), c.part);
    const std::string maps = std::string("maps-") + c.name;
    const testing::BinaryRun run = testing::run_binary(
        std::string("read -t 2764 -q --socket '") + c.name + ".bin' --map '" + maps + "' out.bin",
        dir.path());
    ASSERT_EQ(run.status, 0) << run.out;
    std::string png;
    for (const auto& entry : std::filesystem::directory_iterator(dir.file(maps)))
      png = entry.path().string();
    const Picture p = read_png(png);
    const auto all = static_cast<double>(m.rows * m.cell_height * kMapCellsWide);
    EXPECT_NEAR(
        static_cast<double>(seen_in_cells(p, m, cell_colour(CellState::kErased)).pixels) / all,
        c.erased, 0.01);
    EXPECT_NEAR(
        static_cast<double>(seen_in_cells(p, m, cell_colour(CellState::kZero)).pixels) / all,
        c.zero, 0.01);
    EXPECT_NEAR(
        static_cast<double>(seen_in_cells(p, m, cell_colour(CellState::kData)).pixels) / all,
        c.other, 0.01);
  }
}

}  // namespace
}  // namespace eprom
