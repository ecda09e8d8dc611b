// Job logs as `eprom report` reads them: lines of any bytes, split between two files. Every
// line is summed or told as a problem with its own file and line; the sums agree with each
// other; the report's lines are lines; and the chart draws whatever the logs held.
//
// The first byte: how many of the lines go to the first file (the rest to the second), and
// in its top bit whether to draw the chart.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "commands/log_report.h"
#include "common/fuzz_input.h"
#include "host/report/report_chart.h"

namespace {

using namespace eprom;

void check_counts(const PartCounts& c) {
  if (c.good + c.refused + c.failed != c.parts)
    fuzz::fail("good, refused and failed parts do not add up to the parts");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::FuzzInput in(data, size);
  const uint8_t head = in.byte();
  const std::string text(in.rest());
  std::vector<std::string> lines;
  for (std::size_t from = 0; from <= text.size();) {
    const std::size_t end = std::min(text.find('\n', from), text.size());
    lines.push_back(text.substr(from, end - from));
    from = end + 1;
  }
  const std::size_t first_file = std::min<std::size_t>(head & 0x7F, lines.size());
  LogReader reader;
  for (std::size_t i = 0; i < lines.size(); ++i)
    reader.add_line(i < first_file ? "a.log" : "b.log", i < first_file ? i + 1 : i - first_file + 1,
                    lines[i]);
  const LogReport r = reader.report();

  for (const LogProblem& p : r.problems) {
    const std::size_t lines_in_file = p.file == "a.log" ? first_file : lines.size() - first_file;
    if ((p.file != "a.log" && p.file != "b.log") || p.line == 0 || p.line > lines_in_file)
      fuzz::fail("a problem told at a line that is not there", p.file);
    if (!fuzz::one_line(p.what)) fuzz::fail("a problem that is not one line", p.what);
  }
  PartCounts sum;
  for (const RunSummary& run : r.runs) {
    check_counts(run.counts);
    sum.parts += run.counts.parts;
    sum.good += run.counts.good;
    sum.refused += run.counts.refused;
    sum.failed += run.counts.failed;
  }
  check_counts(r.all);
  if (sum.parts != r.all.parts || sum.good != r.all.good || sum.refused != r.all.refused ||
      sum.failed != r.all.failed)
    fuzz::fail("the runs do not add up to the whole");
  for (std::size_t i = 0; i < r.cells.size(); ++i) {
    const HardCell& c = r.cells[i];
    if (i > 0 && r.cells[i - 1].address >= c.address) fuzz::fail("hard cells out of order");
    if (c.parts == 0 || c.parts > r.all.parts || c.failed > c.parts || c.most_pulses > 15)
      fuzz::fail("a hard cell with impossible counts");
  }
  for (const std::string& line : report_lines(r))
    if (line.find('\n') != std::string::npos) fuzz::fail("a report line with a line break", line);
  if ((head & 0x80) != 0) {
    const Canvas chart = draw_report_chart(r);
    if (chart.width() <= 0 || chart.height() <= 0) fuzz::fail("an empty chart");
  }
  return 0;
}
