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
// Each record's "station" names the station that wrote it (lines without one are of one unnamed
// station); a part's line names its serial ("serial": N, "serial_outcome": "carried" or, in
// older lines, none) and a series' line the serials it drew that no part carries
// ("spent_serials"). A serial seen twice, on two parts or drawn by two runs, is a clash: a
// sequence never gives one twice.
//
// A line that is not JSON, or JSON that is not a job record, or a record with a field of the
// wrong kind, is kept as a problem with its file and line and left out of the sums; an empty
// line is passed over.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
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
  std::string id;       // the run id its records carry; empty for older lines
  std::string station;  // the station its records name; empty for lines that name none
  std::string file;
  std::size_t line = 0;  // of the run's first record
  std::string started;   // the first record's "started"
  std::string types;     // the part types its records name, "27256" or "2764, 27512"
  uint32_t records = 0;
  PartCounts counts;
  // Records of this id came again after the run had been told (a log whose runs stand far
  // apart): these are the later ones.
  bool continued = false;
  uint64_t begun = 0;  // the run's place among all, by its first record
};

struct StationSummary {
  std::string name;  // empty: the logs' lines that name no station
  uint32_t runs = 0;
  PartCounts counts;
};

// A cell that was hard in one part or more.
struct HardCell {
  uint32_t address = 0;
  uint32_t parts = 0;        // parts in which it needed 2 pulses or more, or failed
  uint32_t failed = 0;       // parts in which it was given up on or differed at the verify
  uint32_t most_pulses = 0;  // the most pulses it needed in any part (15 for one given up on)
};

// Neighbouring hard cells that were hard in as many parts and failed in as many.
struct HardStretch {
  uint32_t first = 0, last = 0;
  uint32_t parts = 0, failed = 0;
  uint32_t most_pulses = 0;  // the most any of its cells needed in any part
};

struct UnstableSighting {
  uint32_t address = 0;
  uint32_t reads = 0;           // records that found it unstable
  uint8_t moved = 0;            // every bit seen to move there
  std::vector<uint8_t> values;  // the values seen, in order, each once
};

// Where a serial number was seen: on a part, or spent (drawn, and on no part).
struct SerialSighting {
  std::string file;
  std::size_t line = 0;
  std::string station;
  uint32_t part = 0;  // 0: none named
  bool carried = true;
};

// One serial seen twice: on two parts, or on a part and spent elsewhere, or spent by two runs.
// A sequence never gives a serial twice: a broken lock or a copied serial file shows so.
struct SerialClash {
  uint64_t serial = 0;
  SerialSighting first, second;
  bool on_two_parts() const { return first.carried && second.carried; }
};

struct LogReport {
  std::vector<RunSummary> runs;  // every run, by its first record (none when runs go to a sink)
  uint64_t run_count = 0;
  std::vector<StationSummary> stations;  // by name, the unnamed first
  PartCounts all;
  // bytes[n]: bytes of all parts that read back right after n pulses (n from 1 to 15).
  std::array<uint64_t, 16> pulses{};
  uint64_t given_up = 0;                   // bytes given up on
  std::vector<HardCell> cells;             // every hard cell, in address order
  std::vector<HardStretch> stretches;      // the same, neighbours that fared alike as one
  std::vector<UnstableSighting> unstable;  // in address order
  uint32_t span = 0;                       // the largest part the records name, in bytes (0: none)
  uint64_t serials_carried = 0;            // serials seen on parts
  std::vector<SerialClash> clashes;
  std::vector<LogProblem> problems;  // none when problems go to a sink

  // The `n` cells hard in most parts (then failed in most, then needing most pulses).
  std::vector<HardCell> hardest(std::size_t n) const;
  // The same of the stretches.
  std::vector<HardStretch> hardest_stretches(std::size_t n) const;
};

// The reader holds what is still open (the runs whose records may yet come, at most a few
// dozen) and the sums; a run that is done goes to the run sink, a problem to the problem sink,
// as they are known, so that its memory goes with the hard cells, not with the logs' length.
// Without a sink, the report keeps them.
struct LogSinks {
  std::function<void(const RunSummary&)> run;
  std::function<void(const LogProblem&)> problem;
  std::function<void(const SerialClash&)> clash;
};

class LogReader {
 public:
  explicit LogReader(LogSinks sinks = {});
  ~LogReader();
  LogReader(const LogReader&) = delete;
  LogReader& operator=(const LogReader&) = delete;

  // One line of `file` (without its line end), `number` counting from 1.
  void add_line(std::string_view file, std::size_t number, std::string_view text);
  // Everything read, summed: the runs still open are told now, in the order they began.
  LogReport report();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The report as `eprom report` prints it.
std::vector<std::string> report_lines(const LogReport& report);
// Its parts: the heading of the runs; a run's line, its place ("file:line") padded to `width`;
// and all that follows the runs.
inline constexpr const char* kRunsHeading = "Runs:";
std::string run_line(const RunSummary& run, std::size_t width);
std::vector<std::string> summary_lines(const LogReport& report);
// The line that tells a serial seen twice.
std::string clash_text(const SerialClash& clash);

// `report --json`: a run's object, and the object of all of them, one line each.
std::string run_json(const RunSummary& run);
std::string all_json(const LogReport& report);

}  // namespace eprom
