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

// One pulse is the part at its best, pale; each step is one more pulse, darker, up to the
// fifteenth: viridis, which people with the common colour-vision deficiencies see as one scale
// from light to dark too.
constexpr std::array<Rgb, 15> kPulseScale = {{
    {0xfd, 0xe7, 0x25},
    {0xcf, 0xe1, 0x1c},
    {0x9f, 0xda, 0x3a},
    {0x71, 0xcf, 0x57},
    {0x4a, 0xc1, 0x6d},
    {0x2d, 0xb2, 0x7d},
    {0x1f, 0xa1, 0x87},
    {0x21, 0x91, 0x8c},
    {0x27, 0x7f, 0x8e},
    {0x2e, 0x6e, 0x8e},
    {0x36, 0x5c, 0x8d},
    {0x3f, 0x47, 0x88},
    {0x46, 0x32, 0x7e},
    {0x48, 0x1b, 0x6d},
    {0x44, 0x01, 0x54},
}};

// The colours of the marks, which no cell's own colour takes: vermillion for a cell that failed
// (given up, differs, not blank), yellow for one that read unstably (in maps of reads, whose
// cells are grey, black and blue).
constexpr Rgb kFaultMark{0xd5, 0x5e, 0x00};
constexpr Rgb kUnstableMark{0xf0, 0xe4, 0x42};
// A cell of the scale from this many pulses on is marked too.
constexpr uint32_t kMarkedPulses = 4;

// The palette: a cell's state is its own index; the paper and the ink follow.
constexpr int kStates = kCellStates;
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
constexpr int64_t kMarkSize = 9;        // the colour of a failed or unstable cell's mark, across
constexpr int64_t kHardMark = 5;        // of a cell of many pulses

// The picture as a PNG of its palette, packed as runs.
Result<std::vector<uint8_t>> png_of(const MapPicture& picture) {
  std::array<PaletteColour, kColours> palette{};
  for (int i = 0; i < kColours; ++i) {
    const Rgb c = i == kPaper ? kPaperColour
                  : i == kInk ? kInkColour
                              : cell_colour(static_cast<CellState>(i));
    palette[static_cast<std::size_t>(i)] = PaletteColour{c.r, c.g, c.b};
  }
  try {
    return run_packed_png(picture.width(), picture.height(), picture.pixels(), palette);
  } catch (const std::bad_alloc&) {
    return Failure{"out of memory"};
  }
}

}  // namespace

Rgb cell_colour(CellState state) {
  const auto n = static_cast<unsigned>(state);
  if (n >= 1 && n <= 15) return kPulseScale[n - 1];
  switch (state) {
    case CellState::kFailed:
    case CellState::kMismatch: return kFaultMark;
    case CellState::kUnstable: return kUnstableMark;
    case CellState::kErased: return {0xe8, 0xe8, 0xe8};
    case CellState::kZero: return {0x00, 0x00, 0x00};
    case CellState::kData:
    case CellState::kRead:
    case CellState::kMatch: return {0x00, 0x72, 0xb2};
    case CellState::kHeld: return {0xb8, 0xb8, 0xb8};
    default: return {0x70, 0x70, 0x70};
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
  // What the read shows of the part as a whole: a mirrored part looks like a full one.
  for (const Diagnosis& d : r.diagnoses)
    if (d.kind == DiagnosisKind::kHalvesEqual) {
      first += ", halves equal across " + d.line;
      break;
    }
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

// How many cells of each state the map holds, and the first few addresses of each.
struct CellCounts {
  static constexpr std::size_t kFirst = 2;
  std::array<uint32_t, kCellStates> count{};
  std::array<std::vector<uint32_t>, kCellStates> first;
  uint32_t hard = 0;  // cells of kMarkedPulses pulses or more
  std::vector<uint32_t> first_hard;
  std::vector<uint32_t> marked;  // the addresses of the cells marked, in address order
};

// The states a map marks: failed, differing and unstable cells, and cells of many pulses.
constexpr std::array<bool, 256> kMarkedState = [] {
  std::array<bool, 256> t{};
  for (uint32_t n = kMarkedPulses; n <= 15; ++n) t[n] = true;
  for (const CellState s : {CellState::kFailed, CellState::kMismatch, CellState::kUnstable})
    t[static_cast<std::size_t>(s)] = true;
  return t;
}();

// One look at each cell: a map is drawn for every pass, and most cells are of one state.
CellCounts count_cells(const std::vector<CellState>& cells) {
  CellCounts c;
  const auto* states = reinterpret_cast<const uint8_t*>(cells.data());
  const auto n = static_cast<uint32_t>(cells.size());
  for (uint32_t a = 0; a < n; ++a) {
    const uint8_t i = states[a];
    if (i >= kCellStates) continue;
    if (++c.count[i] <= CellCounts::kFirst) c.first[i].push_back(a);
    if (!kMarkedState[i]) continue;
    c.marked.push_back(a);
    if (i >= kMarkedPulses && i <= 15 && ++c.hard <= CellCounts::kFirst) c.first_hard.push_back(a);
  }
  return c;
}

// Beyond this many, cells of many pulses are not marked one by one: they show as areas.
constexpr uint32_t kMostHardMarks = 1024;

// "3, first 0x0010 0x0011", "1 at 0x1A37", "0".
std::string how_many(uint32_t count, const std::vector<uint32_t>& first) {
  std::string text = std::to_string(count);
  if (count == 0) return text;
  text += count > first.size() ? ", first" : " at";
  for (const uint32_t a : first) text += " " + address_text(a);
  return text;
}

enum class Swatch { kCell, kMark, kHardMark };

struct LegendEntry {
  CellState state;
  std::string words;
  Swatch swatch = Swatch::kCell;
};

// What the pass's colours mean, with how many cells of each the map holds, in the order the
// legend gives them.
std::vector<LegendEntry> legend_entries(const JobRecord& r, const CellCounts& c) {
  const auto n = [&](CellState state) { return c.count[static_cast<std::size_t>(state)]; };
  const auto counted = [&](CellState state, const char* words) {
    return std::string(words) + ": " + how_many(n(state), c.first[static_cast<std::size_t>(state)]);
  };
  const LegendEntry not_reached{CellState::kUntouched,
                                "not reached: " + std::to_string(n(CellState::kUntouched))};
  const std::vector<LegendEntry> contents = {
      {CellState::kErased, "erased (FF): " + std::to_string(n(CellState::kErased))},
      {CellState::kZero, "00: " + std::to_string(n(CellState::kZero))},
      {CellState::kData, "other data: " + std::to_string(n(CellState::kData))},
  };
  std::vector<LegendEntry> out;
  if (r.pass == "programming") {
    out.push_back({CellState::kFailed, counted(CellState::kFailed, "given up after 15 pulses"),
                   Swatch::kMark});
    out.push_back(
        {static_cast<CellState>(kMarkedPulses),
         std::to_string(kMarkedPulses) + " pulses or more: " + how_many(c.hard, c.first_hard),
         c.hard <= kMostHardMarks ? Swatch::kHardMark : Swatch::kCell});
    out.push_back({CellState::kHeld, "held already: " + std::to_string(n(CellState::kHeld))});
  } else if (r.pass == "blank-check") {
    out.push_back(
        {CellState::kMismatch, counted(CellState::kMismatch, "not blank"), Swatch::kMark});
    out.push_back(contents[0]);
  } else {
    if (r.pass == "verify")
      out.push_back(
          {CellState::kMismatch, counted(CellState::kMismatch, "differs"), Swatch::kMark});
    if (r.unstable)
      out.push_back(
          {CellState::kUnstable, counted(CellState::kUnstable, "read unstably"), Swatch::kMark});
    out.insert(out.end(), contents.begin(), contents.end());
    if (n(CellState::kRead) != 0 || n(CellState::kMatch) != 0)
      out.push_back(
          {CellState::kRead, std::string(r.pass == "verify" ? "matches" : "read") + ": " +
                                 std::to_string(n(CellState::kRead) + n(CellState::kMatch))});
  }
  out.push_back(not_reached);
  return out;
}

// A mark over a cell: a square of `size` pixels in the colour, framed in the ink, whole
// within the cells' frame.
void draw_mark(MapPicture& p, const MapLayout& m, int64_t x, int64_t y, int64_t size,
               uint8_t index) {
  const int64_t outer = size + 2;
  const int64_t right = m.left + kMapCellsWide, bottom = m.top + int64_t{m.rows} * m.cell_height;
  int64_t at_x = std::clamp<int64_t>(x - outer / 2, m.left, right - outer);
  int64_t at_y =
      std::clamp<int64_t>(y - outer / 2, m.top, std::max<int64_t>(m.top, bottom - outer));
  p.fill(at_x, at_y, outer, outer, kInk);
  p.fill(at_x + 1, at_y + 1, size, size, index);
}

// Every failed and unstable cell, and the cells of many pulses while they are few, marked so
// that one alone shows at the picture's own size: a 27512's cell is two pixels by one.
void draw_marks(MapPicture& p, const MapLayout& m, const std::vector<CellState>& cells,
                const CellCounts& counts) {
  const auto draw = [&](uint32_t a, int64_t size, CellState state) {
    const int64_t x = m.left + int64_t{a % kMapRowCells} * m.cell_width + m.cell_width / 2;
    const int64_t y = m.top + int64_t{a / kMapRowCells} * m.cell_height + m.cell_height / 2;
    draw_mark(p, m, x, y, size, static_cast<uint8_t>(state));
  };
  const auto is_hard = [](CellState state) {
    const auto n = static_cast<uint32_t>(state);
    return n >= kMarkedPulses && n <= 15;
  };
  // The cells of many pulses first, then the unstable, the differing and the failed over them.
  if (counts.hard <= kMostHardMarks)
    for (const uint32_t a : counts.marked)
      if (is_hard(cells[a])) draw(a, kHardMark, cells[a]);
  for (const CellState kind : {CellState::kUnstable, CellState::kMismatch, CellState::kFailed})
    for (const uint32_t a : counts.marked)
      if (cells[a] == kind) draw(a, kMarkSize, kind);
}

// Draws the legend from `top` down when `p` is given; gives its bottom either way.
int64_t legend(MapPicture* p, int64_t width, int64_t top, const JobRecord& r,
               const CellCounts& counts) {
  (void)width;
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
  // One entry a line: its swatch (a mark's own shape for what the map marks) and its words.
  for (const LegendEntry& e : legend_entries(r, counts)) {
    if (p != nullptr) {
      const auto index = static_cast<uint8_t>(e.state);
      if (e.swatch == Swatch::kCell) {
        swatch(x, kSwatch, e.state);
        // A frame, so that a swatch of the paper's colour still shows.
        p->fill(x, y, kSwatch, 1, kInk);
        p->fill(x, y + kSwatch - 1, kSwatch, 1, kInk);
        p->fill(x, y, 1, kSwatch, kInk);
        p->fill(x + kSwatch - 1, y, 1, kSwatch, kInk);
      } else {
        const int64_t size = e.swatch == Swatch::kMark ? kMarkSize : kHardMark;
        const int64_t at = x + (kSwatch - size - 2) / 2;
        p->fill(at, y + (kSwatch - size - 2) / 2, size + 2, size + 2, kInk);
        p->fill(at + 1, y + (kSwatch - size - 2) / 2 + 1, size, size, index);
      }
    }
    text(x + kSwatch + kGap, y, e.words);
    y += kLineHeight;
  }
  return y;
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

Result<std::vector<uint8_t>> encode_map_png(const JobRecord& record) {
  if (record.cells.empty()) return Failure{"nothing to draw"};
  const MapLayout m = map_layout(record.cells.size());
  const int64_t legend_top = m.top + int64_t{m.rows} * m.cell_height + kGap + kLineHeight + kGap;
  const CellCounts counts = count_cells(record.cells);
  const int64_t bottom = legend(nullptr, m.width, legend_top, record, counts) + kMargin;
  MapPicture picture(m.width, static_cast<uint32_t>(bottom), kPaper);
  draw_title(picture, record);
  draw_scales(picture, m);
  draw_cells(picture, m, record.cells);
  draw_marks(picture, m, record.cells, counts);
  legend(&picture, m.width, legend_top, record, counts);
  return png_of(picture);
}

Result<void> write_map_png(const std::string& path, const JobRecord& record) {
  const Result<std::vector<uint8_t>> png = encode_map_png(record);
  if (!png) return Failure{png.error()};
  ReplaceOptions options;
  options.durable = false;  // a picture of a pass, not worth a wait for the disk at every pass
  const ReplaceResult written = replace_file(path, png.value(), options);
  if (written.ok()) return {};
  return Failure{std::strerror(written.error)};
}

}  // namespace eprom
