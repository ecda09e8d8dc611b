#include "host/record/map_image.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include "host/record/map_picture.h"
#include "host/record/run_png.h"

namespace eprom {

namespace {

// One pulse is the part at its best; each step is one more pulse, up to the fifteenth.
constexpr std::array<Rgb, 15> kPulseScale = {{
    {0x1a, 0x9a, 0x50},
    {0x4d, 0xae, 0x44},
    {0x80, 0xc0, 0x38},
    {0xb4, 0xd2, 0x2c},
    {0xe6, 0xe0, 0x20},
    {0xf5, 0xc4, 0x1c},
    {0xf5, 0xa6, 0x1a},
    {0xf2, 0x88, 0x18},
    {0xee, 0x6a, 0x18},
    {0xe0, 0x52, 0x3a},
    {0xcc, 0x44, 0x5e},
    {0xb4, 0x3a, 0x80},
    {0x9a, 0x32, 0x9e},
    {0x7e, 0x2c, 0xb8},
    {0x62, 0x28, 0xcc},
}};

// The palette: a cell's state is its own index; the paper and the ink follow.
constexpr int kStates = static_cast<int>(CellState::kUnstable) + 1;
constexpr uint8_t kPaper = kStates;
constexpr uint8_t kInk = kStates + 1;
constexpr int kColours = kStates + 2;
constexpr Rgb kPaperColour{0xff, 0xff, 0xff};
constexpr Rgb kInkColour{0x20, 0x20, 0x20};

// The picture's measures, in pixels. The text is the chart font at twice its size, as the
// report's chart has it, so that it reads at 100%.
constexpr int kTextScale = 2;
constexpr int64_t kLineHeight = 22;     // a line of text
constexpr int64_t kMargin = 12;         // round the whole
constexpr int64_t kGap = 8;             // between the parts
constexpr int64_t kTick = 5;            // a scale's marks
constexpr uint32_t kLabelSpacing = 24;  // between the row addresses, at the least
constexpr int64_t kSwatch = 16;         // a colour of the legend
constexpr int64_t kScaleStep = 20;      // a step of the pulse scale

// The picture as a PNG of its palette, packed as runs.
bool write_png(const MapPicture& picture, std::vector<uint8_t>& png, std::string& error) {
  std::array<PaletteColour, kColours> palette{};
  for (int i = 0; i < kColours; ++i) {
    const Rgb c = i == kPaper ? kPaperColour
                  : i == kInk ? kInkColour
                              : cell_colour(static_cast<CellState>(i));
    palette[static_cast<std::size_t>(i)] = PaletteColour{c.r, c.g, c.b};
  }
  try {
    png = run_packed_png(picture.width(), picture.height(), picture.pixels(), palette);
  } catch (const std::bad_alloc&) {
    error = "out of memory";
    return false;
  }
  return true;
}

}  // namespace

Rgb cell_colour(CellState state) {
  const auto n = static_cast<unsigned>(state);
  if (n >= 1 && n <= 15) return kPulseScale[n - 1];
  switch (state) {
    case CellState::kFailed: return {0xff, 0x00, 0x00};
    case CellState::kMatch: return {0x1a, 0x9a, 0x50};
    case CellState::kMismatch: return {0xff, 0x00, 0x00};
    case CellState::kRead: return {0x3a, 0x6e, 0xc8};
    case CellState::kUnstable: return {0xe0, 0x2c, 0xd8};
    default: return {0x80, 0x80, 0x80};
  }
}

MapLayout map_layout(std::size_t cells) {
  MapLayout m;
  m.rows = static_cast<uint32_t>((cells + kMapRowCells - 1) / kMapRowCells);
  m.cell_width = kMapCellsWide / kMapRowCells;
  m.cell_height = std::max<uint32_t>(1, kMapCellsHigh / std::max<uint32_t>(m.rows, 1));
  // A row's address on the left, at least kLabelSpacing apart: every 2nd, 4th ... row.
  m.label_every = 1;
  while (m.label_every * m.cell_height < kLabelSpacing) m.label_every *= 2;
  m.left =
      kMargin + static_cast<uint32_t>(MapPicture::text_width("0x0000", kTextScale)) + kTick + kGap;
  m.top = kMargin + 2 * kLineHeight + kGap + kLineHeight + kTick;
  m.width = m.left + kMapCellsWide + kMargin;
  return m;
}

std::string map_file_name(const JobRecord& record) {
  char number[16];
  std::snprintf(number, sizeof number, "%03u", record.sequence);
  const std::string& run = record.invocation.run;
  return (run.empty() ? "" : run + "-") + number + "-" +
         (record.pass.empty() ? "operation" : record.pass) + ".png";
}

namespace {

// "0x1A00"
std::string address_text(uint32_t address) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%04X", address);
  return text;
}

void draw_title(MapPicture& p, const JobRecord& r) {
  std::string first = r.type.empty() ? "" : r.type + " ";
  first += (r.pass.empty() ? "operation" : r.pass) + ": " + std::string(outcome_name(r.outcome));
  std::string second = "operation " + std::to_string(r.sequence);
  if (!r.invocation.run.empty()) second = "run " + r.invocation.run + ", " + second;
  p.text(kMargin, kMargin, first, kInk, kTextScale);
  p.text(kMargin, kMargin + kLineHeight, second, kInk, kTextScale);
}

// The addresses along the rows (each row's first), the columns' offsets above them, and a
// frame round the cells.
void draw_scales(MapPicture& p, const MapLayout& m) {
  const int64_t cells_high = int64_t{m.rows} * m.cell_height;
  p.fill(m.left - 1, m.top - 1, kMapCellsWide + 2, 1, kInk);
  p.fill(m.left - 1, m.top + cells_high, kMapCellsWide + 2, 1, kInk);
  p.fill(m.left - 1, m.top - 1, 1, cells_high + 2, kInk);
  p.fill(m.left + kMapCellsWide, m.top - 1, 1, cells_high + 2, kInk);
  for (uint32_t row = 0; row < m.rows; row += m.label_every) {
    const int64_t y = m.top + int64_t{row} * m.cell_height;
    p.fill(m.left - 1 - kTick, y, kTick, 1, kInk);
    p.text(kMargin, y, address_text(row * kMapRowCells), kInk, kTextScale);
  }
  for (const uint32_t column : {0x00u, 0x40u, 0x80u, 0xC0u, 0xFFu}) {
    char text[8];
    std::snprintf(text, sizeof text, "+%02X", column);
    const int64_t x = m.left + int64_t{column} * m.cell_width;
    p.fill(x, m.top - 1 - kTick, 1, kTick, kInk);
    // The last offset ends at its cell; the others start there.
    const int64_t at =
        column == 0xFF ? x + m.cell_width - MapPicture::text_width(text, kTextScale) : x;
    p.text(at, m.top - 1 - kTick - kLineHeight + kGap / 2, text, kInk, kTextScale);
  }
  const int64_t below = m.top + cells_high + kGap;
  p.text(m.left, below, "address = row + column", kInk, kTextScale);
}

struct LegendEntry {
  CellState state;
  const char* words;
};

// What the pass's colours mean, in the order the legend gives them.
std::vector<LegendEntry> legend_entries(const JobRecord& r) {
  if (r.pass == "programming")
    return {{CellState::kFailed, "given up after 15 pulses"},
            {CellState::kUntouched, "not reached"}};
  if (r.pass == "verify")
    return {{CellState::kMatch, "matches"},
            {CellState::kMismatch, "differs"},
            {CellState::kUntouched, "not reached"}};
  if (r.pass == "blank-check")
    return {{CellState::kMatch, "blank (FF)"},
            {CellState::kMismatch, "not blank"},
            {CellState::kUntouched, "not reached"}};
  if (r.unstable)
    return {{CellState::kRead, "read"},
            {CellState::kUnstable, "read differently from read to read"},
            {CellState::kUntouched, "not reached"}};
  return {{CellState::kRead, r.pass == "listing" ? "listed" : "read"},
          {CellState::kUntouched, "not reached"}};
}

// Draws the legend from `top` down when `p` is given; gives its bottom either way.
int64_t legend(MapPicture* p, int64_t width, int64_t top, const JobRecord& r) {
  int64_t x = kMargin;
  int64_t y = top;
  const auto swatch = [&](int64_t at, int64_t w, CellState state) {
    if (p != nullptr) p->fill(at, y, w, kSwatch, static_cast<uint8_t>(state));
  };
  const auto text = [&](int64_t at, int64_t line, std::string_view words) {
    if (p != nullptr) p->text(at, line, words, kInk, kTextScale);
  };
  if (r.pass == "programming") {
    // The scale of pulses, its steps numbered beneath.
    const std::string_view head = "pulses a byte needed:";
    text(x, y, head);
    x += MapPicture::text_width(head, kTextScale) + kGap;
    for (uint32_t n = 1; n <= 15; ++n) {
      const int64_t at = x + int64_t{n - 1} * kScaleStep;
      swatch(at, kScaleStep, static_cast<CellState>(n));
      if (n == 1 || n % 5 == 0) {
        const std::string number = std::to_string(n);
        text(at + (kScaleStep - MapPicture::text_width(number, kTextScale)) / 2, y + kSwatch + 2,
             number);
      }
    }
    x = kMargin;
    y += kSwatch + kLineHeight + kGap;
  }
  for (const LegendEntry& e : legend_entries(r)) {
    const int64_t w = kSwatch + kGap / 2 + MapPicture::text_width(e.words, kTextScale);
    if (x > kMargin && x + w > width - kMargin) {
      x = kMargin;
      y += kLineHeight;
    }
    swatch(x, kSwatch, e.state);
    if (p != nullptr) {
      // A frame, so that a swatch of the paper's colour still shows.
      p->fill(x, y, kSwatch, 1, kInk);
      p->fill(x, y + kSwatch - 1, kSwatch, 1, kInk);
      p->fill(x, y, 1, kSwatch, kInk);
      p->fill(x + kSwatch - 1, y, 1, kSwatch, kInk);
    }
    text(x + kSwatch + kGap / 2, y, e.words);
    x += w + 2 * kGap;
  }
  return y + kLineHeight;
}

// A cell's palette index: its state's own, a state the palette lacks drawn as untouched.
constexpr std::array<uint8_t, 256> kCellIndex = [] {
  std::array<uint8_t, 256> t{};
  for (int i = 0; i < kStates; ++i) t[static_cast<std::size_t>(i)] = static_cast<uint8_t>(i);
  return t;
}();

void draw_cells(MapPicture& p, const MapLayout& m, const std::vector<CellState>& cells) {
  constexpr uint32_t kCellWidth = kMapCellsWide / kMapRowCells;
  for (uint32_t row = 0; row < m.rows; ++row) {
    const uint32_t y = m.top + row * m.cell_height;
    uint8_t* line = p.row(y) + m.left;
    const std::size_t first = std::size_t{row} * kMapRowCells;
    const std::size_t given =
        first < cells.size() ? std::min<std::size_t>(cells.size() - first, kMapRowCells) : 0;
    const CellState* from = cells.data() + first;
    for (std::size_t x = 0; x < given; ++x) {
      const uint8_t index = kCellIndex[static_cast<uint8_t>(from[x])];
      for (uint32_t i = 0; i < kCellWidth; ++i) line[x * kCellWidth + i] = index;
    }
    std::fill(line + given * kCellWidth, line + kMapCellsWide,
              static_cast<uint8_t>(CellState::kUntouched));
    for (uint32_t n = 1; n < m.cell_height; ++n)
      std::memcpy(p.row(y + n) + m.left, line, kMapCellsWide);
  }
}

}  // namespace

bool encode_map_png(const JobRecord& record, std::vector<uint8_t>& png, std::string& error) {
  png.clear();
  if (record.cells.empty()) {
    error = "nothing to draw";
    return false;
  }
  const MapLayout m = map_layout(record.cells.size());
  const int64_t legend_top = m.top + int64_t{m.rows} * m.cell_height + kGap + kLineHeight + kGap;
  const int64_t bottom = legend(nullptr, m.width, legend_top, record) + kMargin;
  MapPicture picture(m.width, static_cast<uint32_t>(bottom), kPaper);
  draw_title(picture, record);
  draw_scales(picture, m);
  draw_cells(picture, m, record.cells);
  legend(&picture, m.width, legend_top, record);
  return write_png(picture, png, error);
}

bool write_map_png(const std::string& path, const JobRecord& record, std::string& error) {
  std::vector<uint8_t> png;
  if (!encode_map_png(record, png, error)) return false;
  ReplaceOptions options;
  options.durable = false;  // a picture of a pass, not worth a wait for the disk at every pass
  const ReplaceResult written = replace_file(path, png, options);
  if (written.ok()) return true;
  error = std::strerror(written.error);
  return false;
}

}  // namespace eprom
