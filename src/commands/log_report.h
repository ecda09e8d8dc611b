#pragma once
// What job logs (--log, one JSON record a line) add up to: for each run of the program and for
// all of them, the parts programmed and how they went, how many pulses their bytes needed, the
// cells that were hard in part after part (a bad socket contact or a weak batch shows as the
// same cells), and the cells that read unstably. Nothing here touches a file: lines come in
// with their file's name and number.
//
// A run is the records of one start of the program: those of one run id ("run"), wherever they
// stand in the files; in lines without one (older programs wrote none), a run begins at a
// file's first record and at every record whose sequence does not follow on from the one
// before (a new start counts from 1 again). A part is a run's programming job: its records, or,
// where records carry a part number ("part": K, as a series of parts gives them), the records of
// that number.
//   - good: a programming pass pulsed it and none gave up, nor did a verify after it differ;
//   - failed: a programming pass gave up on a byte ("outcome": "failed"), or a verify after
//     programming found cells that differ;
//   - refused: no programming pass, and a record names the cells that need erasing (a
//     "needs-erasing" diagnosis): the job stopped before the first pulse.
// A series' own line for a part ("operation": "part", "part": K, "outcome": "good",
// "refused" or "failed") says how the part went, whatever its other records show (a part that
// failed at its first read has no programming pass).
// A run with neither (reads, blank checks, verifies alone) has no part; its reads still count
// for the unstable cells, which records name as
//   "unstable": {"count": N, "first": [{"address": A, "seen": [V, ...], "moved": BITS}, ...]}.
//
// A line that is not JSON, or JSON that is not a job record, or a record with a field of the
// wrong kind, is kept as a problem with its file and line and left out of the sums; an empty
// line is passed over.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eprom {

inline constexpr std::size_t kLongestLogLine = std::size_t{1} << 20;

struct LogProblem {
  std::string file;
  std::size_t line = 0;
  std::string what;
};

struct PartCounts {
  uint32_t parts = 0, good = 0, refused = 0, failed = 0;
  // good / parts, as a percentage; none without parts.
  std::optional<double> yield() const;
};

struct RunSummary {
  std::string id;  // the run id its records carry; empty for older lines
  std::string file;
  std::size_t line = 0;  // of the run's first record
  std::string started;   // the first record's "started"
  std::string types;     // the part types its records name, "27256" or "2764, 27512"
  uint32_t records = 0;
  PartCounts counts;
};

// A cell that was hard in one part or more.
struct HardCell {
  uint32_t address = 0;
  uint32_t parts = 0;        // parts in which it needed 2 pulses or more, or failed
  uint32_t failed = 0;       // parts in which it was given up on or differed at the verify
  uint32_t most_pulses = 0;  // the most pulses it needed in any part (15 for one given up on)
};

struct UnstableSighting {
  uint32_t address = 0;
  uint32_t reads = 0;           // records that found it unstable
  uint8_t moved = 0;            // every bit seen to move there
  std::vector<uint8_t> values;  // the values seen, in order, each once
};

struct LogReport {
  std::vector<RunSummary> runs;
  PartCounts all;
  // bytes[n]: bytes of all parts that read back right after n pulses (n from 1 to 15).
  std::array<uint64_t, 16> pulses{};
  uint64_t given_up = 0;                   // bytes given up on
  std::vector<HardCell> cells;             // every hard cell, in address order
  std::vector<UnstableSighting> unstable;  // in address order
  uint32_t span = 0;                       // the largest part the records name, in bytes (0: none)
  std::vector<LogProblem> problems;

  // The `n` cells hard in most parts (then failed in most, then needing most pulses).
  std::vector<HardCell> hardest(std::size_t n) const;
};

class LogReader {
 public:
  LogReader();
  ~LogReader();
  LogReader(const LogReader&) = delete;
  LogReader& operator=(const LogReader&) = delete;

  // One line of `file` (without its line end), `number` counting from 1.
  void add_line(std::string_view file, std::size_t number, std::string_view text);
  // Everything read so far, summed; the reader can take further lines after.
  LogReport report() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The report as `eprom report` prints it.
std::vector<std::string> report_lines(const LogReport& report);

}  // namespace eprom
