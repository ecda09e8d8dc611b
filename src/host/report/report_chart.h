#pragma once
// The report's chart, one picture to take in at a glance: above, how many pulses the bytes of
// all parts needed (a bar for each count from 1 to 15 and one for the bytes given up, on a
// logarithmic scale, in the colours of the --map pictures); below, the part's addresses from
// left to right with, for each stretch of cells, in how many parts its cells needed 2
// pulses or more and in how many they failed, and a strip that marks the unstable cells.

#include <cstdint>
#include <string>

#include "commands/log_report.h"
#include "host/report/canvas.h"

namespace eprom {

struct ChartBox {
  int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom one past the box
};

struct ChartGeometry {
  int width = 0, height = 0;
  ChartBox pulses;     // the histogram's plot area
  ChartBox addresses;  // the address plot's area
  ChartBox unstable;   // the strip below it
  uint32_t span = 0;   // the addresses the lower plot covers, from 0
  // The histogram's slot for n pulses (1-15; 16 for given up): its left and right edge.
  std::pair<int, int> pulse_slot(int n) const;
  // The x range of the address plot's bar for the cells from `first` to `last`: as wide as they
  // are, and at least two pixels.
  std::pair<int, int> address_bar(uint32_t first, uint32_t last) const;
};

// A count short enough to stand above a bar: 950, 8.2k, 24k, 1.2M.
std::string compact_count(uint64_t n);

ChartGeometry chart_geometry(const LogReport& report);

Canvas draw_report_chart(const LogReport& report);

// Draws the chart and puts it under `path` with the safe replace; fails with the reason.
Result<void> write_report_chart(const std::string& path, const LogReport& report);

}  // namespace eprom
