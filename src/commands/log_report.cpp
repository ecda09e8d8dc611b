/*
 * Turns logs of job records, one JSON object a line, into yields per run and station and tallies
 * of pulses, hard cells, unstable cells and serial numbers. A line is first read whole into a
 * checked Record, so one that is malformed becomes a problem and changes no tally; State::add then
 * finds its run and part and counts it. A part's state is folded into its run once the next part
 * begins or the run closes, and a closed run into the totals. Problems and runs go to the caller's
 * sinks as they come, where it gave them, and are kept for the report otherwise. report() closes
 * what is still open and joins cells into ranges; the functions after it only turn the result into
 * text or JSON.
 */
#include "commands/log_report.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "commands/jobs.h"
#include "commands/repeat_reads.h"
#include "platform/counted.h"
#include "record/record_lines.h"

namespace eprom {

namespace {

using Json = nlohmann::json;

constexpr uint32_t kAddresses = 0x10000;  // the largest part, a 27512
constexpr uint32_t kMostPulses = 15;
// Part numbers in records are held to 32 bits, so no record can name this one.
constexpr uint64_t kNoPartNumber = std::numeric_limits<uint64_t>::max();

// A line that is not a record of the kind the report reads: what is wrong with it.
struct Malformed {
  // Becomes the text of the problem that add_line reports for the line.
  std::string what;
};

// Null means the name is absent. A member whose value is JSON null still gives a pointer, and the
// typed readers below then refuse it. The pointer reaches into the object and lasts no longer than
// it does.
const Json* member(const Json& object, const char* name) {
  const auto it = object.find(name);
  return it == object.end() ? nullptr : &*it;
}

// Takes only what the parser holds as an unsigned integer: -1, 3.0 and "3" are all refused. The
// check comes before get() because add_line turns only Malformed into a problem once the text has
// parsed.
uint64_t whole(const Json& value, const char* name, uint64_t most) {
  if (!value.is_number_unsigned() || value.get<uint64_t>() > most)
    throw Malformed{"\"" + std::string(name) + "\" is not a count from 0 to " +
                    std::to_string(most)};
  return value.get<uint64_t>();
}

const Json& object_at(const Json& value, const char* name) {
  if (!value.is_object()) throw Malformed{"\"" + std::string(name) + "\" is not an object"};
  return value;
}

const Json& array_at(const Json& value, const char* name) {
  if (!value.is_array()) throw Malformed{"\"" + std::string(name) + "\" is not a list"};
  return value;
}

std::string text_at(const Json& value, const char* name) {
  if (!value.is_string()) throw Malformed{"\"" + std::string(name) + "\" is not a string"};
  return value.get<std::string>();
}

// The field names the enclosing object and serves the messages only. Holding the address below
// 0x10000 here is what lets CellTally index its arrays without a check of its own.
uint32_t address_at(const Json& object, const char* field) {
  const Json* value = member(object_at(object, field), "address");
  if (value == nullptr) throw Malformed{"\"" + std::string(field) + "\" has no \"address\""};
  return static_cast<uint32_t>(whole(*value, "address", kAddresses - 1));
}

// One cell that read differently between reads: moved is a mask of the data bits that changed, and
// seen the values read. Either may be missing from a line, which leaves it 0 or empty.
struct Unstable {
  uint32_t address = 0;
  uint8_t moved = 0;
  std::vector<uint8_t> seen;
};

// Both ends are included, so a single cell has first equal to last.
struct Range {
  uint32_t first = 0, last = 0, pulses = 0;
  bool given_up = false;
};

// What the report takes from one record, checked.
struct Record {
  std::string run;  // the run's id; empty in the lines of older programs
  uint64_t sequence = 0;
  uint64_t part = kNoPartNumber;
  std::string started, type, outcome, pass, key;
  // Set by a "pulses" object or by the pass name "programming"; either is enough for the record to
  // count as a programming of its part.
  bool programming = false;
  // Indexed by the number of pulses, 1 to 15; entry 0 stays unused.
  std::array<uint64_t, 16> pulses{};
  uint64_t given_up = 0;
  std::vector<std::pair<uint32_t, uint32_t>> most;  // address, pulses (older lines)
  std::vector<Range> hard;                          // every hard cell, where the line has them
  // Set even when the line's list is empty: such a line says that no cell was hard, and its "most"
  // list is then not used for the tally.
  bool has_hard = false;
  std::optional<uint32_t> failure;
  std::vector<uint32_t> differing;  // a verify's first differing cells
  bool needs_erasing = false;
  std::vector<Unstable> unstable;
  std::string verdict;  // a series' line for a part: "good", "refused" or "failed"
  std::string station;
  std::optional<uint64_t> serial;  // a part's line: its serial, where it names one
  std::string serial_outcome;      // "carried", "spent", "none"; empty in older lines
  std::vector<uint64_t> spent;     // a series' line: the serials drawn that no part carries
};

// Throws at the first thing out of shape. The list of 15 counts must be there; "failed", "most"
// and "hard" may each be missing.
void read_pulses(const Json& pulses, Record& r) {
  const Json* bytes = member(object_at(pulses, "pulses"), "bytes");
  if (bytes == nullptr || !bytes->is_array() || bytes->size() != kMostPulses)
    throw Malformed{"\"pulses\" has no \"bytes\" list of 15 counts"};
  // The list counts from one pulse while its index counts from 0: bytes[0] holds the bytes that
  // took 1 pulse and lands in pulses[1], bytes[14] in pulses[15].
  for (std::size_t n = 0; n < kMostPulses; ++n)
    r.pulses[n + 1] = whole((*bytes)[n], "bytes", std::numeric_limits<uint32_t>::max());
  if (const Json* failed = member(pulses, "failed"))
    r.given_up = whole(*failed, "failed", std::numeric_limits<uint32_t>::max());
  if (const Json* most = member(pulses, "most"))
    for (const Json& cell : array_at(*most, "most")) {
      const uint32_t address = address_at(cell, "most");
      const Json* count = member(cell, "pulses");
      if (count == nullptr) throw Malformed{"\"most\" has a cell without \"pulses\""};
      r.most.emplace_back(address, static_cast<uint32_t>(whole(*count, "pulses", kMostPulses)));
    }
  if (const Json* hard = member(pulses, "hard")) {
    r.has_hard = true;
    for (const Json& range : array_at(*hard, "hard")) {
      const Json* first = member(object_at(range, "hard"), "first");
      const Json* last = member(range, "last");
      const Json* most = member(range, "pulses");
      if (first == nullptr || last == nullptr || most == nullptr)
        throw Malformed{"\"hard\" has a range without \"first\", \"last\" and \"pulses\""};
      Range h;
      h.first = static_cast<uint32_t>(whole(*first, "first", kAddresses - 1));
      h.last = static_cast<uint32_t>(whole(*last, "last", kAddresses - 1));
      // A reversed range would pass through the tally's loops without marking a cell, so it is
      // refused here and the line shows up as a problem instead.
      if (h.last < h.first) throw Malformed{"\"hard\" has a range that ends before it starts"};
      h.pulses = static_cast<uint32_t>(whole(*most, "pulses", kMostPulses));
      if (const Json* given_up = member(range, "given_up")) {
        if (!given_up->is_boolean()) throw Malformed{"\"given_up\" is not true or false"};
        h.given_up = given_up->get<bool>();
      }
      r.hard.push_back(h);
    }
  }
}

// The "first" list must be there. Masks and values are held to 0xFF before they are narrowed to a
// byte, so nothing is cut off unseen.
void read_unstable(const Json& unstable, Record& r) {
  const Json* first = member(object_at(unstable, "unstable"), "first");
  if (first == nullptr) throw Malformed{"\"unstable\" has no \"first\" list"};
  for (const Json& cell : array_at(*first, "first")) {
    Unstable u;
    u.address = address_at(cell, "unstable");
    if (const Json* moved = member(cell, "moved"))
      u.moved = static_cast<uint8_t>(whole(*moved, "moved", 0xFF));
    if (const Json* seen = member(cell, "seen"))
      for (const Json& value : array_at(*seen, "seen"))
        u.seen.push_back(static_cast<uint8_t>(whole(value, "seen", 0xFF)));
    r.unstable.push_back(std::move(u));
  }
}

// Only "sequence", "operation" and "outcome" are required; the other members are optional, but one
// that is present must have the right type, or the whole line is refused. Nothing outside the
// Record is touched, which lets the caller drop a bad line without undoing anything.
Record read_record(const Json& line) {
  if (!line.is_object()) throw Malformed{"not a job record (not a JSON object)"};
  const Json* sequence = member(line, "sequence");
  const Json* operation = member(line, "operation");
  const Json* outcome = member(line, "outcome");
  if (sequence == nullptr || operation == nullptr || outcome == nullptr)
    throw Malformed{"not a job record (no \"sequence\", \"operation\" and \"outcome\")"};
  Record r;
  r.sequence = whole(*sequence, "sequence", std::numeric_limits<uint32_t>::max());
  const std::string operation_name = text_at(*operation, "operation");
  r.outcome = text_at(*outcome, "outcome");
  // The 32-bit limit keeps the number apart from kNoPartNumber and lets sighting() narrow it
  // without loss.
  if (const Json* part = member(line, "part"))
    r.part = whole(*part, "part", std::numeric_limits<uint32_t>::max());
  if (const Json* v = member(line, "run")) r.run = text_at(*v, "run");
  if (const Json* v = member(line, "started")) r.started = text_at(*v, "started");
  if (const Json* v = member(line, "type")) r.type = text_at(*v, "type");
  if (const Json* v = member(line, "pass")) r.pass = text_at(*v, "pass");
  if (const Json* v = member(line, "key")) r.key = text_at(*v, "key");
  if (const Json* pulses = member(line, "pulses")) {
    read_pulses(*pulses, r);
    r.programming = true;
  }
  if (r.pass == "programming") r.programming = true;
  if (const Json* failure = member(line, "failure")) r.failure = address_at(*failure, "failure");
  if (const Json* mismatch = member(line, "mismatch")) {
    const Json* first = member(object_at(*mismatch, "mismatch"), "first");
    if (first != nullptr)
      for (const Json& cell : array_at(*first, "first"))
        r.differing.push_back(address_at(cell, "mismatch"));
  }
  // Of the diagnoses only "needs-erasing" matters here: it makes a part that was not programmed
  // count as refused.
  if (const Json* diagnoses = member(line, "diagnoses"))
    for (const Json& d : array_at(*diagnoses, "diagnoses")) {
      const Json* kind = member(object_at(d, "diagnoses"), "kind");
      if (kind != nullptr && text_at(*kind, "kind") == "needs-erasing") r.needs_erasing = true;
    }
  if (const Json* unstable = member(line, "unstable")) read_unstable(*unstable, r);
  if (const Json* v = member(line, "station")) r.station = text_at(*v, "station");
  // The series' own lines, read as the series writes them.
  try {
    if (operation_name == "part") {
      const PartLine part = line.get<PartLine>();
      r.verdict = part.outcome;
      r.serial = part.serial;
      r.serial_outcome = part.serial_outcome;
    } else if (operation_name == "series") {
      r.spent = line.get<SeriesLine>().spent_serials;
    }
  } catch (const RecordLineError& e) {
    // Rewrapped because add_line catches Malformed alone; the line then becomes a problem like any
    // other.
    throw Malformed{e.what()};
  }
  return r;
}

// What is known of a part while its records still come. Nothing of it is in the run's counts until
// close_part weighs the flags against each other, since a later record can still turn a good part
// into a failed one.
struct PartState {
  std::string verdict;  // the series' own, where it gave one
  bool programmed = false;
  bool failed = false;
  bool needs_erasing = false;
  // Counts from 1, as 0 in the tally's stamp arrays means that no part has marked the cell yet.
  uint32_t stamp = 0;  // the part's own number among all, for the tally of hard cells
};

// A run still open. last_sequence tells where a run without an id ends, and last_touched which run
// to close when too many are open.
struct RunState {
  RunSummary summary;
  std::set<std::string> types;
  uint64_t last_sequence = 0;
  uint64_t last_touched = 0;
  // Records that name no part share one entry, under kNoPartNumber.
  std::map<uint64_t, PartState> parts;
  uint64_t current_part = kNoPartNumber;
};

// Each cell's tally across parts, an array a field so that a range is a loop the compiler can
// widen; a part's marks are counted once however many of its records name the cell (the stamp
// is the last part that did).
struct CellTally {
  std::vector<uint32_t> parts, failed, hard_stamp, failed_stamp;
  std::vector<uint8_t> most_pulses;

  bool empty() const { return parts.empty(); }
  // Runs on the first mark, so a log without hard cells never takes the memory. The zeroed stamps
  // match no part, because part stamps begin at 1.
  void take_room() {
    for (auto* v : {&parts, &failed, &hard_stamp, &failed_stamp}) v->assign(kAddresses, 0);
    most_pulses.assign(kAddresses, 0);
  }
  // Marks the cells first to last, both included, for the part of this stamp. If part 7 marks
  // 0x10-0x12 and its next record marks 0x11 again, parts[0x11] rises by 1 only: the second time
  // hard_stamp[0x11] is already 7. Pulses keep the largest count given, so a mark with 0 pulses
  // leaves that figure as it was. The caller must have checked that last is below 0x10000.
  void mark(uint32_t first, uint32_t last, uint32_t pulses, bool given_up, uint32_t stamp) {
    if (empty()) take_room();
    const auto most = static_cast<uint8_t>(pulses);
    for (uint32_t a = first; a <= last; ++a) {
      parts[a] += hard_stamp[a] != stamp ? 1u : 0u;
      hard_stamp[a] = stamp;
      most_pulses[a] = std::max(most_pulses[a], most);
    }
    if (!given_up) return;
    // Failures have a stamp of their own: a part may first mark a cell as merely hard and only
    // later as failed, and that failure must still count.
    for (uint32_t a = first; a <= last; ++a) {
      failed[a] += failed_stamp[a] != stamp ? 1u : 0u;
      failed_stamp[a] = stamp;
    }
  }
};

// Gives 0 for a type that is not known and for those with the MC68701's ROM size. As the caller
// takes the larger of this and the span so far, 0 changes nothing, and report() can still widen
// the span from the cells.
uint32_t part_size(const std::string& type) {
  const EpromType* t = find_eprom_type(type);
  return t == nullptr || t->rom_size == kSizeMc68701 ? 0 : t->size;
}

// A whole of 0 is taken as 1, so that 0 of 0 prints as 0.0% and not as a division by zero. The
// number is padded to five places to line up in the table: 1 of 8 gives " 12.5%".
std::string percent(uint64_t part, uint64_t whole) {
  char text[16];
  std::snprintf(
      text, sizeof text, "%5.1f%%",
      100.0 * static_cast<double>(part) / static_cast<double>(std::max<uint64_t>(whole, 1)));
  return text;
}

// A dash stands for the yield when no part was counted, so that it is not mistaken for 0%.
std::string yield_text(const PartCounts& c) {
  const auto y = c.yield();
  if (!y) return "yield -";
  char text[32];
  std::snprintf(text, sizeof text, "yield %.1f%%", *y);
  return text;
}

std::string counts_text(const PartCounts& c) {
  char text[96];
  // The fixed text takes 34 characters and four counts at most 10 each, 74 in all, which the
  // buffer holds.
  std::snprintf(text, sizeof text, "parts %u, good %u, refused %u, failed %u, ", c.parts, c.good,
                c.refused, c.failed);
  return text + yield_text(c);
}

std::string hex_address(uint32_t address) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%04X", address);
  return text;
}

std::string plural(uint64_t n, const char* one, const char* many) { return counted(n, one, many); }

}  // namespace

// Empty without parts, which callers must handle apart from a yield of 0. The 100.0 makes the
// whole expression floating point: 3 good of 4 parts give 75.0, where whole numbers would divide
// to 0.
std::optional<double> PartCounts::yield() const {
  if (parts == 0) return std::nullopt;
  return 100.0 * good / parts;
}

// Sorts a copy, so the report's own cells stay in address order. More parts come first, then more
// failures, then more pulses; the address settles what is left, so equal cells have a fixed order
// from one call to the next. An n beyond the list gives all of it.
std::vector<HardCell> LogReport::hardest(std::size_t n) const {
  std::vector<HardCell> out = cells;
  std::sort(out.begin(), out.end(), [](const HardCell& a, const HardCell& b) {
    if (a.parts != b.parts) return a.parts > b.parts;
    if (a.failed != b.failed) return a.failed > b.failed;
    if (a.most_pulses != b.most_pulses) return a.most_pulses > b.most_pulses;
    return a.address < b.address;
  });
  if (out.size() > n) out.resize(n);
  return out;
}

// Ranks ranges by the same keys as hardest() ranks cells, on a copy as well: all_json writes the
// report's own list in address order.
std::vector<HardStretch> LogReport::hardest_stretches(std::size_t n) const {
  std::vector<HardStretch> out = stretches;
  std::stable_sort(out.begin(), out.end(), [](const HardStretch& a, const HardStretch& b) {
    if (a.parts != b.parts) return a.parts > b.parts;
    if (a.failed != b.failed) return a.failed > b.failed;
    if (a.most_pulses != b.most_pulses) return a.most_pulses > b.most_pulses;
    return a.first < b.first;
  });
  if (out.size() > n) out.resize(n);
  return out;
}

// Everything gathered between lines. Open runs own their parts, and the totals in done grow as
// runs close, except for the tallies that add() and sighting() write at once: pulses, bytes given
// up, span and serials.
struct LogReader::State {
  // Runs with an id stay open while their records may still come: programs logging to one
  // file at once interleave their lines. Past kOpenRuns, the one heard from longest ago is
  // told; should its id come again, its later records are a run of their own, "continued".
  static constexpr std::size_t kOpenRuns = 64;

  LogSinks sinks;
  // Held by pointer so that a RunState keeps its place when the vector grows or loses an entry;
  // open_ids and unnamed point straight at them.
  std::vector<std::unique_ptr<RunState>> open;  // in the order they began
  std::unordered_map<std::string, RunState*> open_ids;
  RunState* unnamed = nullptr;           // the run without an id that the last such record began
  // Hashes instead of the ids, so that a long log costs one number for each run told.
  std::unordered_set<std::size_t> told;  // the runs told, by their ids' hashes
  uint64_t begun = 0, touched = 0;
  uint32_t parts_seen = 0;
  // Its runs, cells, stretches, unstable and stations are filled in only by report(), on a copy.
  LogReport done;  // the runs summed, and everything that is not kept per part
  std::vector<RunSummary> closed;
  CellTally tally;  // every address, once a cell is hard
  std::map<uint32_t, UnstableSighting> unstable;
  std::map<std::string, StationSummary> stations;
  // Where a serial was named, kept small as there is one for each serial in the logs: file and
  // station are numbers into the two name lists, and part is 0 when the record names none.
  struct Sighting {
    uint32_t file = 0, station = 0;
    std::size_t line = 0;
    uint64_t run = 0;  // the run's place (begun)
    uint32_t part = 0;
    bool carried = true;
  };
  std::unordered_map<uint64_t, Sighting> serials;
  std::vector<std::string> files, station_names;  // named once, by number

  // Gives the name's number, adding the name if it is new. The search runs from the newest back,
  // so the file now being read is usually found at once. Names are never removed, which keeps the
  // numbers in the sightings valid.
  static uint32_t named(std::vector<std::string>& names, std::string_view name) {
    for (std::size_t i = names.size(); i-- > 0;)
      if (names[i] == name) return static_cast<uint32_t>(i);
    names.emplace_back(name);
    return static_cast<uint32_t>(names.size() - 1);
  }

  void mark(uint32_t address, uint32_t pulses, bool failed, uint32_t stamp) {
    tally.mark(address, address, pulses, failed, stamp);
  }

  // Adds the part to its run's counts. A verdict from the series wins over what the passes
  // suggest, and one that is neither "good" nor "refused" counts as failed. Without a verdict, a
  // programmed part is good unless something failed it, and an unprogrammed one counts only if it
  // needed erasing, as refused. A part that was merely read adds nothing. Each part counted goes
  // into exactly one of good, refused and failed, so the three add up to parts.
  void close_part(RunState& run, const PartState& part) {
    PartCounts& counts = run.summary.counts;
    if (!part.verdict.empty()) {
      ++counts.parts;
      ++(part.verdict == "good"      ? counts.good
         : part.verdict == "refused" ? counts.refused
                                     : counts.failed);
    } else if (part.programmed) {
      ++counts.parts;
      ++(part.failed ? counts.failed : counts.good);
    } else if (part.needs_erasing) {
      ++counts.parts;
      ++counts.refused;
    }
  }

  // Folds a run into the totals and its station, then hands its summary over. Without a sink the
  // summary is moved away, so everything that reads it, the id above all, has to come before that.
  void close_run(RunState& run) {
    RunSummary& summary = run.summary;
    for (const std::string& type : run.types)
      summary.types += (summary.types.empty() ? "" : ", ") + type;
    for (const auto& [number, part] : run.parts) close_part(run, part);
    const auto add = [](PartCounts& to, const PartCounts& c) {
      to.parts += c.parts;
      to.good += c.good;
      to.refused += c.refused;
      to.failed += c.failed;
    };
    add(done.all, summary.counts);
    StationSummary& station = stations[summary.station];
    station.name = summary.station;
    ++station.runs;
    add(station.counts, summary.counts);
    ++done.run_count;
    if (!summary.id.empty()) told.insert(std::hash<std::string>{}(summary.id));
    // The run is destroyed once close() returns, and the pointer must not outlast it.
    if (&run == unnamed) unnamed = nullptr;
    if (sinks.run)
      sinks.run(summary);
    else
      closed.push_back(std::move(summary));
  }

  void close(std::size_t index) {
    std::unique_ptr<RunState> run = std::move(open[index]);
    open.erase(open.begin() + static_cast<std::ptrdiff_t>(index));
    // Comes before close_run, which may move the summary and its id away; the entry would then
    // stay behind and point at a destroyed run.
    if (!run->summary.id.empty()) open_ids.erase(run->summary.id);
    close_run(*run);
  }

  void close_all() {
    while (!open.empty()) close(0);
  }

  // Starts a run from its first record and makes room before adding it, so that at most kOpenRuns
  // are open at a time.
  RunState& begin_run(std::string_view file, std::size_t number, const Record& r) {
    if (open.size() >= kOpenRuns) {
      // The run whose last record lies furthest back, not the one that began first: a long run
      // that still logs stays open.
      std::size_t oldest = 0;
      for (std::size_t i = 1; i < open.size(); ++i)
        if (open[i]->last_touched < open[oldest]->last_touched) oldest = i;
      close(oldest);
    }
    RunState& run = *open.emplace_back(std::make_unique<RunState>());
    run.summary.file = std::string(file);
    run.summary.line = number;
    run.summary.started = r.started;
    run.summary.id = r.run;
    run.summary.station = r.station;
    run.summary.begun = begun++;
    // An id that was told before means that this run was closed to make room, or by a report, and
    // goes on here with counts of its own.
    run.summary.continued = !r.run.empty() && told.count(std::hash<std::string>{}(r.run)) != 0;
    if (!r.run.empty()) open_ids.emplace(r.run, &run);
    return run;
  }

  // The run a record belongs to: the one of its id; without an id (older lines), the run the
  // record before began, unless the file changes or its sequence starts again.
  RunState& run_of(std::string_view file, std::size_t number, const Record& r) {
    if (!r.run.empty()) {
      if (const auto it = open_ids.find(r.run); it != open_ids.end()) return *it->second;
      return begin_run(file, number, r);
    }
    if (unnamed != nullptr) {
      // After sequence 4, a 5 from the same file stays in the run; a 1, or another 4, begins a new
      // one.
      if (unnamed->summary.file == file && r.sequence > unnamed->last_sequence) return *unnamed;
      for (std::size_t i = 0; i < open.size(); ++i)
        if (open[i].get() == unnamed) {
          // Closes the run before its successor begins, so at most one run without an id is open.
          // close_run clears unnamed on the way, and it is set anew below.
          close(i);
          break;
        }
    }
    unnamed = &begin_run(file, number, r);
    return *unnamed;
  }

  // Finds or makes the state of the part a record names, closing the part before when the number
  // changes. A record without a number closes nothing: in the order part 1, none, part 2, the
  // first part is counted when part 2 arrives. The reference holds until the part is erased, so
  // add() must finish with it before the next record.
  PartState& part_of(RunState& run, uint64_t number) {
    // A series takes its parts one after another: the one before is done.
    if (number != run.current_part && run.current_part != kNoPartNumber) {
      const auto it = run.parts.find(run.current_part);
      if (it != run.parts.end() && number != kNoPartNumber) {
        close_part(run, it->second);
        run.parts.erase(it);
      }
    }
    if (number != kNoPartNumber) run.current_part = number;
    const auto [it, added] = run.parts.try_emplace(number);
    if (added) it->second.stamp = ++parts_seen;
    return it->second;
  }

  // Compares a serial with the sighting kept for it and records a clash when it turns up again.
  // Serials stay known across runs and files, for as long as the reader lives, which is how a
  // number used at two stations is found.
  void sighting(std::string_view file, std::size_t number, const RunState& run, const Record& r,
                uint64_t serial, bool carried) {
    Sighting seen{named(files, file),
                  named(station_names, r.station),
                  number,
                  run.summary.begun,
                  r.part == kNoPartNumber ? 0 : static_cast<uint32_t>(r.part),
                  carried};
    // Counts every sighting on a part, those that turn out to be clashes included.
    if (carried) ++done.serials_carried;
    const auto [it, added] = serials.try_emplace(serial, seen);
    if (added) return;
    Sighting& before = it->second;
    // A part's line and its series' line both name a serial spent: one and the same.
    if (!before.carried && !carried && before.run == seen.run) return;
    SerialClash clash;
    clash.serial = serial;
    const auto told_as = [&](const Sighting& s) {
      return SerialSighting{files[s.file], s.line, station_names[s.station], s.part, s.carried};
    };
    clash.first = told_as(before);
    clash.second = told_as(seen);
    // Has to follow the two told_as calls: changed earlier, the clash would name the new sighting
    // twice. Thus a serial spent in one run and carried in another is told as a clash, and a third
    // sighting is compared with the carried one.
    if (carried && !before.carried) before = seen;  // the part's sighting is the one to keep
    if (sinks.clash) sinks.clash(clash);
    // Kept even when a sink has already taken it, unlike runs and problems, since the summary and
    // the JSON list the clashes again.
    done.clashes.push_back(std::move(clash));
  }

  // Counts one checked record. The run must be found before last_sequence is changed, because
  // run_of compares the record's sequence with the one before it.
  void add(std::string_view file, std::size_t number, const Record& r) {
    RunState& run = run_of(file, number, r);
    run.last_sequence = r.sequence;
    run.last_touched = ++touched;
    // The station comes from the first record of the run that names one, which need not be its
    // first line.
    if (run.summary.station.empty()) run.summary.station = r.station;
    ++run.summary.records;
    if (!r.type.empty()) {
      run.types.insert(r.type);
      done.span = std::max(done.span, part_size(r.type));
    }
    PartState& part = part_of(run, r.part);
    if (r.needs_erasing) part.needs_erasing = true;
    if (!r.verdict.empty()) part.verdict = r.verdict;
    if (r.programming) {
      part.programmed = true;
      for (std::size_t n = 1; n <= kMostPulses; ++n) done.pulses[n] += r.pulses[n];
      done.given_up += r.given_up;
      if (r.has_hard) {
        // The part's stamp goes with every mark, so that several passes over one part count a cell
        // once for it.
        for (const Range& h : r.hard) tally.mark(h.first, h.last, h.pulses, h.given_up, part.stamp);
      } else {
        for (const auto& [address, pulses] : r.most)
          if (pulses >= 2) mark(address, pulses, false, part.stamp);
      }
      if (r.failure || r.outcome == "failed") part.failed = true;
      // The cell that stopped the programming is marked as failed with the full 15 pulses,
      // whatever the line's lists say of it.
      if (r.failure) mark(*r.failure, kMostPulses, true, part.stamp);
    } else if (part.programmed && r.outcome == "mismatch" && (r.pass == "verify" || r.key == "v")) {
      part.failed = true;
      // Passes 0 pulses, as a verify does not tell how many the cell took; the largest count known
      // so far stays.
      for (const uint32_t address : r.differing) mark(address, 0, true, part.stamp);
    }
    for (const Unstable& u : r.unstable) {
      // Gathered by address over all parts and runs. reads counts the records that name the cell,
      // the masks are joined bit by bit (0x01 and then 0x04 give 0x05), and each value is kept
      // once, in the order first seen.
      UnstableSighting& s = unstable[u.address];
      s.address = u.address;
      ++s.reads;
      s.moved = static_cast<uint8_t>(s.moved | u.moved);
      for (const uint8_t value : u.seen)
        if (std::find(s.values.begin(), s.values.end(), value) == s.values.end())
          s.values.push_back(value);
    }
    // Only a part's own line has a verdict. Where it does not say what became of the serial, as in
    // older lines, the part is taken to carry it.
    if (!r.verdict.empty() && r.serial)
      sighting(file, number, run, r, *r.serial,
               r.serial_outcome.empty() || r.serial_outcome == "carried");
    for (const uint64_t serial : r.spent) sighting(file, number, run, r, serial, false);
  }
};

// A sink left empty makes the reader keep the problems and runs itself, for report() to return.
LogReader::LogReader(LogSinks sinks) : state_(std::make_unique<State>()) {
  state_->sinks = std::move(sinks);
}
// Defined here because State is complete only in this file, and destroying it through the pointer
// needs the whole type.
LogReader::~LogReader() = default;

// Takes one line. Blank ones are skipped without a word; one that is too long, not JSON or not a
// job record becomes a problem under its file and number, and reading goes on with the next.
void LogReader::add_line(std::string_view file, std::size_t number, std::string_view text) {
  if (text.find_first_not_of(" \t\r") == std::string_view::npos) return;
  const auto problem = [&](std::string what) {
    LogProblem p{std::string(file), number, std::move(what)};
    if (state_->sinks.problem)
      state_->sinks.problem(p);
    else
      state_->done.problems.push_back(std::move(p));
  };
  // Checked before parsing, so that an overlong line costs no memory for its JSON.
  if (text.size() > kLongestLogLine) {
    problem("a line of more than " + std::to_string(kLongestLogLine) + " bytes");
    return;
  }
  Json line;
  try {
    line = Json::parse(text);
  } catch (const Json::parse_error& e) {
    problem("not JSON (at byte " + std::to_string(e.byte) + ")");
    return;
  } catch (const Json::exception&) {
    // For the parser's other errors, which carry no byte position, such as a number too large for
    // a double.
    problem("not JSON");
    return;
  }
  try {
    state_->add(file, number, read_record(line));
  } catch (const Malformed& m) {
    problem(m.what);
  }
}

// Ends every open run and gives the totals. The sums are copied and stay in the reader, while the
// runs it kept are moved out, so a later call has only the runs closed since, beside totals that
// go on growing.
LogReport LogReader::report() {
  State& state = *state_;
  state.close_all();
  LogReport out = state.done;
  out.runs = std::move(state.closed);
  state.closed.clear();
  // Runs were kept in the order they closed; with several open at once that differs from the order
  // they began.
  std::sort(out.runs.begin(), out.runs.end(),
            [](const RunSummary& a, const RunSummary& b) { return a.begun < b.begun; });
  const CellTally& t = state.tally;
  for (uint32_t address = 0; address < (t.empty() ? 0 : kAddresses); ++address) {
    if (t.parts[address] == 0) continue;
    const HardCell cell{address, t.parts[address], t.failed[address], t.most_pulses[address]};
    out.cells.push_back(cell);
    // Widens the span to the next power of two that holds the cell, for parts whose type gave no
    // size: a cell at 0x1234 needs 0x1235 bytes, which makes 0x2000.
    out.span = std::max(out.span, std::bit_ceil(address + 1));
    if (!out.stretches.empty()) {
      HardStretch& s = out.stretches.back();
      // Neighbours join only when the same numbers of parts found them hard and failed; the pulses
      // may differ, and the larger count is kept. With 4 pulses at 0x100 and 6 at 0x101, each in 2
      // parts, one range 0x100-0x101 with at most 6 comes out.
      if (s.last + 1 == address && s.parts == cell.parts && s.failed == cell.failed) {
        s.last = address;
        s.most_pulses = std::max(s.most_pulses, cell.most_pulses);
        continue;
      }
    }
    out.stretches.push_back({address, address, cell.parts, cell.failed, cell.most_pulses});
  }
  for (const auto& [address, sighting] : state.unstable) out.unstable.push_back(sighting);
  for (const auto& [name, station] : state.stations) out.stations.push_back(station);
  return out;
}

// Pads the file and line to the width so that the columns line up. A longer place is written whole
// and pushes the rest to the right; a width of 0 pads nothing.
std::string run_line(const RunSummary& run, std::size_t width) {
  const std::string place = run.file + ":" + std::to_string(run.line);
  std::string line =
      "  " + place + std::string(width > place.size() ? width - place.size() : 0, ' ');
  line += "  " + (run.started.empty() ? std::string("-") : run.started);
  if (!run.station.empty()) line += "  " + run.station;
  line += "  " + (run.types.empty() ? std::string("-") : run.types) + ": ";
  line += counts_text(run.counts);
  if (run.continued) line += " (more of run " + run.id + ")";
  return line;
}

// Leaves out what a sighting does not know: no station when the name is empty, no part when the
// number is 0, and no brackets when nothing remains to say.
std::string clash_text(const SerialClash& clash) {
  const auto where = [](const SerialSighting& s) {
    std::string text = s.file + ":" + std::to_string(s.line);
    std::string about;
    if (!s.station.empty()) about += "station " + s.station;
    if (s.part != 0)
      about += (about.empty() ? "" : ", ") + std::string("part ") + std::to_string(s.part);
    if (!s.carried) about += (about.empty() ? "" : ", ") + std::string("spent");
    return about.empty() ? text : text + " (" + about + ")";
  };
  return std::string("SERIAL ") + std::to_string(clash.serial) +
         (clash.on_two_parts() ? " IS ON TWO PARTS: " : " WAS GIVEN TWICE: ") + where(clash.first) +
         " and " + where(clash.second);
}

std::vector<std::string> summary_lines(const LogReport& report) {
  std::vector<std::string> out;
  // The stations are listed once at least one has a name; runs without one then get a line of
  // their own, so that the lines still add up to the total below.
  const bool named = std::any_of(report.stations.begin(), report.stations.end(),
                                 [](const StationSummary& s) { return !s.name.empty(); });
  if (named) {
    out.push_back("Stations:");
    for (const StationSummary& s : report.stations)
      out.push_back("  " + (s.name.empty() ? std::string("(no station named)") : s.name) + ": " +
                    plural(s.runs, "run", "runs") + ", " + counts_text(s.counts));
  }
  out.push_back("All " + plural(report.run_count, "run", "runs") + ": " + counts_text(report.all));
  if (!report.clashes.empty()) {
    out.push_back("");
    out.push_back("!!! " + plural(report.clashes.size(), "serial", "serials") +
                  " seen twice across the logs (" + std::to_string(report.serials_carried) +
                  " on parts in all):");
    for (const SerialClash& c : report.clashes) out.push_back("  !!! " + clash_text(c));
  }

  // The bytes given up belong to the whole, so the shares of all the rows below together make
  // 100%, apart from rounding.
  uint64_t bytes = report.given_up;
  std::size_t last = 0;
  for (std::size_t n = 1; n <= kMostPulses; ++n) {
    bytes += report.pulses[n];
    if (report.pulses[n] != 0) last = n;
  }
  out.push_back("");
  out.push_back("Pulses per byte, all parts (" + plural(bytes, "byte", "bytes") + "):");
  // Stops at the largest number of pulses any byte took, zeros in between included: counts at 1
  // and 3 give the rows 1, 2 and 3. With no bytes at all the first row is still shown.
  for (std::size_t n = 1; n <= std::max<std::size_t>(last, 1); ++n) {
    char text[64];
    std::snprintf(text, sizeof text, "  %2zu %-6s %10llu  ", n, n == 1 ? "pulse" : "pulses",
                  static_cast<unsigned long long>(report.pulses[n]));
    out.push_back(text + percent(report.pulses[n], bytes));
  }
  char given_up[64];
  std::snprintf(given_up, sizeof given_up, "  given up  %10llu  ",
                static_cast<unsigned long long>(report.given_up));
  out.push_back(given_up + percent(report.given_up, bytes));

  out.push_back("");
  constexpr std::size_t kShown = 16;
  out.push_back("Hardest cells across " + plural(report.all.parts, "part", "parts") + " (" +
                plural(report.cells.size(), "cell", "cells") +
                " needed 2 pulses or more or failed, in " +
                plural(report.stretches.size(), "range", "ranges") + "):");
  for (const HardStretch& s : report.hardest_stretches(kShown)) {
    std::string line = "  " + hex_address(s.first);
    // Seven spaces take the place of "-0x1234", so that single cells line up with ranges.
    line += s.last != s.first ? "-" + hex_address(s.last) : std::string(7, ' ');
    line += "  hard in " + plural(s.parts, "part", "parts");
    if (s.failed != 0) line += ", failed in " + std::to_string(s.failed);
    // A cell that only differed at the verify has no count of pulses in the records.
    if (s.most_pulses != 0) line += ", at most " + plural(s.most_pulses, "pulse", "pulses");
    out.push_back(line);
  }
  if (report.stretches.size() > kShown)
    out.push_back("  and " + plural(report.stretches.size() - kShown, "range", "ranges") +
                  " more (report --json gives every one)");
  if (report.stretches.empty()) out.push_back("  none");

  out.push_back("");
  out.push_back("Unstable cells (" + plural(report.unstable.size(), "cell", "cells") + "):");
  for (const UnstableSighting& s : report.unstable) {
    std::string line = "  " + hex_address(s.address) + "  " + data_lines(s.moved) + " moved in " +
                       plural(s.reads, "read", "reads") + ", read";
    for (const uint8_t value : s.values) {
      char text[8];
      std::snprintf(text, sizeof text, " %02X", value);
      line += text;
    }
    out.push_back(line);
  }
  if (report.unstable.empty()) out.push_back("  none");
  return out;
}

// Needs every run at hand to find the width of the first column, so it suits a report whose runs
// were kept and not sent to a sink.
std::vector<std::string> report_lines(const LogReport& report) {
  std::vector<std::string> out;
  std::size_t width = 0;
  for (const RunSummary& run : report.runs)
    width = std::max(width, run.file.size() + 1 + std::to_string(run.line).size());
  out.push_back(kRunsHeading);
  for (const RunSummary& run : report.runs) out.push_back(run_line(run, width));
  for (std::string& line : summary_lines(report)) out.push_back(std::move(line));
  return out;
}

namespace {

using Ordered = nlohmann::ordered_json;

// The yield is written as null when there are no parts, so a reader of the JSON finds the key in
// every case.
void add_counts(Ordered& o, const PartCounts& c) {
  o["parts"] = c.parts;
  o["good"] = c.good;
  o["refused"] = c.refused;
  o["failed"] = c.failed;
  if (const auto y = c.yield())
    o["yield"] = *y;
  else
    o["yield"] = nullptr;
}

// The indent of -1 keeps the object on one line. Names and stations may hold bytes that are not
// UTF-8; the replace handler puts a substitute character there, where the default one would throw.
std::string json_line(const Ordered& o) {
  return o.dump(-1, ' ', /*ensure_ascii=*/true, Ordered::error_handler_t::replace);
}

// The part is left out when it is 0, meaning that the record named none.
Ordered sighting_json(const SerialSighting& s) {
  Ordered o = {{"file", s.file}, {"line", s.line}, {"station", s.station}};
  if (s.part != 0) o["part"] = s.part;
  o["carried"] = s.carried;
  return o;
}

}  // namespace

std::string run_json(const RunSummary& run) {
  Ordered o;
  o["report"] = "run";
  o["run"] = run.id;
  o["station"] = run.station;
  o["file"] = run.file;
  o["line"] = run.line;
  o["started"] = run.started;
  o["types"] = run.types;
  o["records"] = run.records;
  add_counts(o, run.counts);
  if (run.continued) o["continued"] = true;
  return json_line(o);
}

// Holds everything but the runs, which run_json writes one by one, and the problems. No list is
// cut short here as it is in the text.
std::string all_json(const LogReport& report) {
  Ordered o;
  o["report"] = "all";
  o["runs"] = report.run_count;
  add_counts(o, report.all);
  Ordered stations = Ordered::array();
  for (const StationSummary& s : report.stations) {
    Ordered station = {{"station", s.name}, {"runs", s.runs}};
    add_counts(station, s.counts);
    stations.push_back(std::move(station));
  }
  o["stations"] = std::move(stations);
  // Drops the unused entry 0, so the first count is for 1 pulse, as in the records' own "bytes"
  // list.
  o["pulses"] = std::vector<uint64_t>(report.pulses.begin() + 1, report.pulses.end());
  o["given_up"] = report.given_up;
  // Counts single cells, while "hard" below lists the ranges they were joined into, so the two
  // numbers may differ.
  o["hard_cells"] = report.cells.size();
  Ordered hard = Ordered::array();
  for (const HardStretch& s : report.stretches)
    hard.push_back({{"first", s.first},
                    {"last", s.last},
                    {"parts", s.parts},
                    {"failed", s.failed},
                    {"most_pulses", s.most_pulses}});
  o["hard"] = std::move(hard);
  Ordered unstable = Ordered::array();
  for (const UnstableSighting& s : report.unstable)
    unstable.push_back(
        {{"address", s.address}, {"reads", s.reads}, {"moved", s.moved}, {"values", s.values}});
  o["unstable"] = std::move(unstable);
  o["serials_on_parts"] = report.serials_carried;
  Ordered clashes = Ordered::array();
  for (const SerialClash& c : report.clashes)
    clashes.push_back({{"serial", c.serial},
                       {"on_two_parts", c.on_two_parts()},
                       {"first", sighting_json(c.first)},
                       {"second", sighting_json(c.second)}});
  o["serials_seen_twice"] = std::move(clashes);
  return json_line(o);
}

}  // namespace eprom
