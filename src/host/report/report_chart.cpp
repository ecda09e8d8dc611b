/*
 * Turns a LogReport into a PNG picture and puts it under the wanted path. write_report_chart has
 * draw_report_chart paint a canvas, encodes it and hands the bytes to replace_file. The drawing
 * takes its pixel boxes from chart_geometry, then paints the title, the pulse histogram and the
 * address plot with its strip. Both plots get their bar edges from ChartGeometry's own methods, so
 * a change of layout belongs there and not in the drawing code. What is painted later covers what
 * is there already, which is why grid lines come before bars.
 */
#include "host/report/report_chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "host/files/file_replace.h"
#include "platform/counted.h"

namespace eprom {

namespace {

constexpr int kWidth = 1000;
constexpr int kHeight = 930;
constexpr int kText = 2;         // the scale of ordinary text: 10x14 pixel letters
constexpr int kThinnest = 2;     // a single cell's bar, in pixels
// The divisor for the slot edges: given up takes the last two slots, 15 to 17, so its longer label
// has room.
constexpr int kPulseSlots = 17;  // 1 to 15 pulses, and two slots' width for the bytes given up

constexpr Rgb kWhite{0xff, 0xff, 0xff};
constexpr Rgb kInk{0x22, 0x22, 0x22};
constexpr Rgb kFaint{0x66, 0x66, 0x66};
constexpr Rgb kGrid{0xe2, 0xe2, 0xe2};
constexpr Rgb kHard{0x56, 0xb4, 0xe9};
constexpr Rgb kUnstable{0xcc, 0x79, 0xa7};
// Stands in a legend for the colours of 1 to 15 pulses, drawn as their ramp.
constexpr Rgb kPulseRamp{0x01, 0x02, 0x03};

Rgb failed_colour() { return cell_colour(CellState::kFailed); }

}  // namespace

// 950, 8.2k, 33k, 1.2M: short enough to stand above a bar, and rounded to the nearest, so that
// 23808 is 24k, not 23k; where the rounding reaches the next unit, the next unit says it (9960
// is 10k, not 10.0k; 999600 is 1.0M, not 1000k).
std::string compact_count(uint64_t n) {
  char text[32];
  // Adding half a unit before the division rounds to the nearest: 23808 in thousands is (23808 +
  // 500) / 1000 = 24.
  const auto whole = [](uint64_t v, uint64_t unit) {
    return static_cast<unsigned long long>((v + unit / 2) / unit);
  };
  // The limits sit where rounding would reach the next form, and the order of the tests matters.
  // 9949 gives 99 hundreds, so 9.9k; 9950 would give 10.0k and so falls to the next branch as 10k.
  // Exact multiples skip the decimal: 3000 is 3k.
  if (n < 1000)
    std::snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(n));
  else if (n < 9950 && n % 1000 != 0)
    std::snprintf(text, sizeof text, "%llu.%lluk", whole(n, 100) / 10, whole(n, 100) % 10);
  else if (n < 999500)
    std::snprintf(text, sizeof text, "%lluk", whole(n, 1000));
  else if (n < 9950000 && n % 1000000 != 0)
    std::snprintf(text, sizeof text, "%llu.%lluM", whole(n, 100000) / 10, whole(n, 100000) % 10);
  else
    std::snprintf(text, sizeof text, "%lluM", whole(n, 1000000));
  return text;
}

namespace {

std::string hex4(uint32_t n) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%04X", n);
  return text;
}

void centred(Canvas& c, int middle, int y, const std::string& s, Rgb colour, int scale = kText) {
  c.text(middle - Canvas::text_width(s, scale) / 2, y, s, colour, scale);
}

void right_aligned(Canvas& c, int right, int y, const std::string& s, Rgb colour) {
  c.text(right - Canvas::text_width(s, kText), y, s, colour, kText);
}

// The lines are two pixels thick and lie just outside the box, left of it and below it, so they
// cover no bar. The upright one runs two pixels further down to close the corner.
void axes(Canvas& c, const ChartBox& b) {
  c.fill(b.left - 2, b.top, 2, b.bottom - b.top + 2, kInk);
  c.fill(b.left - 2, b.bottom, b.right - b.left + 2, 2, kInk);
}

// A legend's line: its colour's square and its words; gives the line's width.
int legend_item(Canvas& c, int x, int y, Rgb colour, const std::string& words) {
  // kPulseRamp is a marker to compare with and is not painted itself. Fifteen strips of two pixels
  // make 30, and the words start at 36, the same gap of six that follows the 14 pixel square
  // below.
  if (colour == kPulseRamp) {
    for (int n = 1; n <= 15; ++n)
      c.fill(x + (n - 1) * 2, y, 2, 14, cell_colour(static_cast<CellState>(n)));
    c.text(x + 36, y, words, kInk, kText);
    return 36 + Canvas::text_width(words, kText);
  }
  c.fill(x, y, 14, 14, colour);
  c.text(x + 20, y, words, kInk, kText);
  return 20 + Canvas::text_width(words, kText);
}

// The legend, one row of items under the plot's heading.
void legend(Canvas& c, const ChartBox& b, const std::vector<std::pair<Rgb, std::string>>& items) {
  // 90 left of the plot is x = 20, in line with the title and the headings; 28 pixels part one
  // item from the next.
  int x = b.left - 90;
  for (const auto& [colour, words] : items) x += legend_item(c, x, b.top - 30, colour, words) + 28;
}

// 1, 2, 5, 10, 20, 50 ...: the least that takes `most` in ten steps.
uint32_t scale_step(uint32_t most) {
  // The products are 64 bits wide, so the largest 32-bit count still ends the loop, at a step of
  // 500000000. For 37 the steps 1 and 2 reach just 10 and 20, and 5 reaches 50, so the step is 5.
  for (uint64_t magnitude = 1;; magnitude *= 10)
    for (const uint64_t factor : {1, 2, 5})
      if (most <= 10 * factor * magnitude) return static_cast<uint32_t>(factor * magnitude);
}

std::string plural(uint64_t n, const char* one, const char* many) { return counted(n, one, many); }

void draw_pulses(Canvas& c, const ChartGeometry& g, const LogReport& r) {
  const ChartBox& b = g.pulses;
  // Both start from the bytes given up, which are not in r.pulses; index 0 is passed over and is
  // in neither the total nor the scale.
  uint64_t most = r.given_up, bytes = r.given_up;
  for (std::size_t n = 1; n < r.pulses.size(); ++n) {
    most = std::max(most, r.pulses[n]);
    bytes += r.pulses[n];
  }
  c.text(b.left - 90, b.top - 56,
         "Pulses per byte, all parts: " + plural(bytes, "byte", "bytes") + " (logarithmic scale)",
         kInk, kText);
  // Decades from 1 up past the tallest bar, with room above it for its count.
  int decades = 1;
  // A decade is added while the tallest bar would reach into the top quarter of the last one, up
  // to nine decades. 5000 has the logarithm 3.70 and stays at 4 decades; 6000 has 3.78, above
  // 3.75, and gets 5. The max keeps the logarithm off zero.
  while (decades < 9 &&
         std::log10(static_cast<double>(std::max<uint64_t>(most, 1))) > decades - 0.25)
    ++decades;
  const int height = b.bottom - b.top;
  for (int d = 0; d <= decades; ++d) {
    // Seven pixels is half a letter's height, so the label is centred on its line. The line for d
    // = 0 is the axis and gets a label but no grid line.
    const int y = b.bottom - height * d / decades;
    if (d > 0) c.fill(b.left, y, b.right - b.left, 1, kGrid);
    right_aligned(c, b.left - 10, y - 7, compact_count(static_cast<uint64_t>(std::pow(10.0, d))),
                  kInk);
  }
  c.text_up(b.left - 92, (b.top + b.bottom) / 2 + Canvas::text_width("bytes", kText) / 2, "bytes",
            kInk, kText);
  for (int n = 1; n <= 16; ++n) {
    const auto [left, right] = g.pulse_slot(n);
    const int middle = (left + right) / 2;
    const uint64_t count = n <= 15 ? r.pulses[static_cast<std::size_t>(n)] : r.given_up;
    centred(c, middle, b.bottom + 10, n <= 15 ? std::to_string(n) : "given up", kInk);
    // The slot keeps its label without a bar, and the logarithm below is not taken of zero.
    if (count == 0) continue;
    // A count of 1 has the logarithm 0 and would have no bar at all, so three pixels are the
    // least. With 4 decades on 280 pixels, 1000 bytes stand 280 * 3 / 4 = 210 high.
    const int bar = std::max(
        3,
        static_cast<int>(std::lround(height * std::log10(static_cast<double>(count)) / decades)));
    const int bar_width = (right - left) * 7 / 10;
    const Rgb colour = n <= 15 ? cell_colour(static_cast<CellState>(n)) : failed_colour();
    c.fill(middle - bar_width / 2, b.bottom - bar, bar_width, bar, colour);
    const std::string label = compact_count(count);
    // A count too wide for its slot is drawn at scale 1 rather than run into its neighbour's.
    const int scale = Canvas::text_width(label, kText) <= right - left - 2 ? kText : 1;
    centred(c, middle, b.bottom - bar - 4 - Canvas::text_height(scale), label, kInk, scale);
  }
  centred(c, (b.left + b.right) / 2, b.bottom + 34, "pulses the byte needed to read back", kInk);
  if (bytes == 0)
    centred(c, (b.left + b.right) / 2, (b.top + b.bottom) / 2, "no programming in these logs",
            kFaint);
  else
    legend(c, b,
           {{kPulseRamp, "bytes read back right after 1 to 15 pulses"},
            {failed_colour(), "bytes given up"}});
}

// Each stretch of hard cells over the addresses it covers, as high as the parts it was hard in
// (failed in, over it): a weak stretch of 256 cells is as wide as 256 cells, a single cell a
// line two pixels wide.
void draw_addresses(Canvas& c, const ChartGeometry& g, const LogReport& r) {
  const ChartBox& b = g.addresses;
  c.text(b.left - 90, b.top - 56,
         "Hard and failed cells by address, " + hex4(0) + "-" + hex4(g.span - 1) + " (" +
             plural(r.cells.size(), "cell", "cells") + ")",
         kInk, kText);
  // Starting from 1 keeps `top` above zero when there are no stretches; it is a divisor below.
  uint32_t most = 1;
  for (const HardStretch& s : r.stretches) most = std::max(most, s.parts);
  // Whole parts on the scale, at most ten lines of them.
  const uint32_t step = scale_step(most);
  // Rounded up to a whole step, so that the top line has a label and no stretch's bar for its
  // parts passes it: 37 with step 5 gives 40.
  const uint32_t top = (most + step - 1) / step * step;
  const int height = b.bottom - b.top;
  for (uint32_t v = 0; v <= top; v += step) {
    const int y = b.bottom - static_cast<int>(static_cast<uint64_t>(height) * v / top);
    if (v > 0) c.fill(b.left, y, b.right - b.left, 1, kGrid);
    right_aligned(c, b.left - 10, y - 7, std::to_string(v), kInk);
  }
  c.text_up(b.left - 92, (b.top + b.bottom) / 2 + Canvas::text_width("parts", kText) / 2, "parts",
            kInk, kText);
  // On the same scale as the grid lines, rounded down: 1 part of a top of 40 is 260 * 1 / 40 = 6
  // pixels. The product is taken in 64 bits because height times a large count would not fit in
  // 32.
  const auto bar_height = [&](uint32_t v) {
    return static_cast<int>(static_cast<uint64_t>(height) * v / top);
  };
  // The failed over every hard bar: a neighbour's bar, two pixels at the least, hides none.
  for (const HardStretch& s : r.stretches) {
    const auto [left, right] = g.address_bar(s.first, s.last);
    c.fill(left, b.bottom - bar_height(s.parts), right - left, bar_height(s.parts), kHard);
  }
  for (const HardStretch& s : r.stretches) {
    const auto [left, right] = g.address_bar(s.first, s.last);
    if (s.failed != 0)
      c.fill(left, b.bottom - bar_height(s.failed), right - left, bar_height(s.failed),
             failed_colour());
  }
  // Sightings at the same address paint the same pixels, so the strip shows where cells were
  // unstable, not how often.
  for (const UnstableSighting& s : r.unstable) {
    const auto [left, right] = g.address_bar(s.address, s.address);
    c.fill(left, g.unstable.top, right - left, g.unstable.bottom - g.unstable.top, kUnstable);
  }
  c.fill(b.left, g.unstable.bottom, b.right - b.left, 1, kFaint);
  right_aligned(c, b.left - 10, g.unstable.top + 2, "unstable", kInk);
  // Nine ticks bound eight equal stretches. The last is labelled with the span itself, one past
  // the last address: for 0x2000 the labels go 0x0000, 0x0400 and on to 0x2000.
  for (int tick = 0; tick <= 8; ++tick) {
    const int x = b.left + (b.right - b.left) * tick / 8;
    c.fill(x - 1, g.unstable.bottom, 2, 6, kInk);
    const std::string label = hex4(static_cast<uint32_t>(static_cast<uint64_t>(g.span) * tick / 8));
    centred(c, x, g.unstable.bottom + 10, label, kInk);
  }
  centred(c, (b.left + b.right) / 2, g.unstable.bottom + 34, "address in the part", kInk);
  if (r.cells.empty() && r.unstable.empty())
    centred(c, (b.left + b.right) / 2, (b.top + b.bottom) / 2,
            "no cell needed more than one pulse, failed or read unstably", kFaint);
  legend(c, b,
         {{kHard, "needed 2 pulses or more"},
          {failed_colour(), "given up or differed"},
          {kUnstable, "read unstably (strip)"}});
}

}  // namespace

// Takes n from 1 to 16. Multiplying before dividing makes one slot's right edge the next one's
// left, with no gap from rounding: on a box from 110 to 940, slot 1 is 110 to 158, slot 2 starts
// at 158, and slot 16 is 842 to 940.
std::pair<int, int> ChartGeometry::pulse_slot(int n) const {
  const int width = pulses.right - pulses.left;
  const int first = n - 1, last = n <= 15 ? n : kPulseSlots;
  return {pulses.left + width * first / kPulseSlots, pulses.left + width * last / kPulseSlots};
}

// Needs a span above zero. Addresses past the span are held at the right edge, and `last` is
// widened before the 1 is added so that it cannot wrap. With span 0x2000 on 830 pixels, cells 0 to
// 0xFF reach from 110 to 135.
std::pair<int, int> ChartGeometry::address_bar(uint32_t first, uint32_t last) const {
  const auto width = static_cast<uint64_t>(addresses.right - addresses.left);
  const auto x = [&](uint64_t address) {
    return addresses.left + static_cast<int>(width * std::min<uint64_t>(address, span) / span);
  };
  int left = x(first);
  const int right = std::max(x(uint64_t{last} + 1), left + kThinnest);
  // At the right edge the least width is kept by moving left: cell 0x1FFF starts at 939, is moved
  // to 938 and ends at 940. `right` is worked out from the unmoved `left` and cut to the box last.
  left = std::min(left, addresses.right - kThinnest);
  return {left, std::min(right, addresses.right)};
}

ChartGeometry chart_geometry(const LogReport& report) {
  ChartGeometry g;
  g.width = kWidth;
  g.height = kHeight;
  g.pulses = {110, 150, 940, 430};
  g.addresses = {110, 570, 940, 830};
  g.unstable = {110, 846, 940, 864};
  // At least 0x2000 addresses are shown, however few the report covers, which also keeps the span
  // from being zero where address_bar divides by it.
  g.span = std::max<uint32_t>(report.span, 0x2000);
  return g;
}

Canvas draw_report_chart(const LogReport& report) {
  const ChartGeometry g = chart_geometry(report);
  Canvas c(g.width, g.height, kWhite);
  c.text(20, 16, "Production report", kInk, 3);
  const PartCounts& all = report.all;
  // The dash stays when yield() has no value to give.
  char yield[16] = "-";
  if (const auto y = all.yield()) std::snprintf(yield, sizeof yield, "%.1f%%", *y);
  c.text(20, 50,
         plural(all.parts, "part", "parts") + " in " + plural(report.run_count, "run", "runs") +
             ": " + std::to_string(all.good) + " good, " + std::to_string(all.refused) +
             " refused, " + std::to_string(all.failed) + " failed; yield " + yield,
         kInk, kText);
  draw_pulses(c, g, report);
  axes(c, g.pulses);
  draw_addresses(c, g, report);
  axes(c, g.addresses);
  return c;
}

Result<void> write_report_chart(const std::string& path, const LogReport& report) {
  // The picture is encoded in full before the path is touched, so a failure here leaves a chart
  // already there as it was.
  const Result<std::vector<uint8_t>> png = draw_report_chart(report).png();
  if (!png) return Failure{png.error()};
  const ReplaceResult result = replace_file(path, png.value());
  if (!result.ok()) return Failure{replace_failure_text(result)};
  return {};
}

}  // namespace eprom
