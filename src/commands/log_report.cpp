/*
 * Turns the lines of a job log into figures about runs, parts and cells, then into text.
 * LogReader::add_line parses one line, read_record checks it into a Record, and State::add files
 * that under a run and a part within the run. Pulse counts and unstable cells are summed as
 * records arrive, while good, refused and failed are settled per part only when report() closes
 * the runs on a copy of the state. Lines have to be added in log order, since a verify's mismatch
 * counts against a part only after its programming, and runs without an id are told apart by their
 * sequence. report_lines formats the finished LogReport and changes nothing.
 */
#include "commands/log_report.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "commands/jobs.h"
#include "commands/repeat_reads.h"

namespace eprom {

namespace {

using Json = nlohmann::json;

constexpr uint32_t kAddresses = 0x10000;  // the largest part, a 27512
// The "bytes" list of a record has one entry for each count from 1 to 15. Record::pulses is
// indexed by the count itself, so its size has to stay one more than this.
constexpr uint32_t kMostPulses = 15;
// Lies outside the 32-bit range that read_record accepts for "part", so no number in a log can
// collide with it.
constexpr uint64_t kNoPartNumber = std::numeric_limits<uint64_t>::max();

// A line that is not a record of the kind the report reads: what is wrong with it.
struct Malformed {
  std::string what;
};

// The pointer looks into the parsed line and is good only as long as that Json lives; null means
// the field is absent, which most callers accept.
const Json* member(const Json& object, const char* name) {
  const auto it = object.find(name);
  return it == object.end() ? nullptr : &*it;
}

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

// Gives an address from 0 to 0xFFFF. That bound also keeps address + 1 from overflowing where
// close_run works out the span.
uint32_t address_at(const Json& object, const char* field) {
  const Json* value = member(object_at(object, field), "address");
  if (value == nullptr) throw Malformed{"\"" + std::string(field) + "\" has no \"address\""};
  return static_cast<uint32_t>(whole(*value, "address", kAddresses - 1));
}

// One cell of an "unstable" list: moved is a mask of data bits, seen the byte values listed for
// it. Both stay empty when the record leaves them out.
struct Unstable {
  uint32_t address = 0;
  uint8_t moved = 0;
  std::vector<uint8_t> seen;
};

// What the report takes from one record, checked.
struct Record {
  std::string run;  // the run's id; empty in the lines of older programs
  uint64_t sequence = 0;
  uint64_t part = kNoPartNumber;
  std::string started, type, outcome, pass, key;
  bool programming = false;
  // pulses[n] is the number of bytes that took n pulses; index 0 is unused.
  std::array<uint64_t, 16> pulses{};
  uint64_t given_up = 0;
  std::vector<std::pair<uint32_t, uint32_t>> most;  // address, pulses
  std::optional<uint32_t> failure;
  std::vector<uint32_t> differing;  // a verify's first differing cells
  bool needs_erasing = false;
  std::vector<Unstable> unstable;
  std::string verdict;  // a series' line for a part: "good", "refused" or "failed"
};

// A missing "bytes" list or one of another length rejects the whole record, as its entries have
// meaning only by position. "failed" and "most" may be absent.
void read_pulses(const Json& pulses, Record& r) {
  const Json* bytes = member(object_at(pulses, "pulses"), "bytes");
  if (bytes == nullptr || !bytes->is_array() || bytes->size() != kMostPulses)
    throw Malformed{"\"pulses\" has no \"bytes\" list of 15 counts"};
  // The list counts from 0 and the array from 1: bytes[0] holds the bytes done in one pulse and
  // lands in pulses[1], bytes[14] in pulses[15].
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
}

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

// Builds the complete Record before anything reaches State, so a line that throws halfway leaves
// no trace in the totals. Sequence, operation and outcome are required. Other fields may be
// absent, but one that is read here and has the wrong kind of value still rejects the line.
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
  // A programming pass counts as one even when its record carries no pulses.
  if (r.pass == "programming") r.programming = true;
  if (const Json* failure = member(line, "failure")) r.failure = address_at(*failure, "failure");
  if (const Json* mismatch = member(line, "mismatch")) {
    const Json* first = member(object_at(*mismatch, "mismatch"), "first");
    if (first != nullptr)
      for (const Json& cell : array_at(*first, "first"))
        r.differing.push_back(address_at(cell, "mismatch"));
  }
  if (const Json* diagnoses = member(line, "diagnoses"))
    for (const Json& d : array_at(*diagnoses, "diagnoses")) {
      const Json* kind = member(object_at(d, "diagnoses"), "kind");
      if (kind != nullptr && text_at(*kind, "kind") == "needs-erasing") r.needs_erasing = true;
    }
  if (const Json* unstable = member(line, "unstable")) read_unstable(*unstable, r);
  if (operation_name == "part") {
    // close_run takes a verdict that is neither "good" nor "refused" as failed, so other words
    // have to be stopped here.
    if (r.outcome != "good" && r.outcome != "refused" && r.outcome != "failed")
      throw Malformed{"a part's \"outcome\" is not good, refused or failed"};
    r.verdict = r.outcome;
  }
  return r;
}

struct CellMark {
  uint32_t pulses = 0;
  bool failed = false;
};

// Gathered over the records of one part within one run. The flags are only ever set, so a failure
// stays even if a later pass goes well; only a series' verdict outranks them.
struct PartState {
  std::string verdict;  // the series' own, where it gave one
  bool programmed = false;
  bool failed = false;
  bool needs_erasing = false;
  std::map<uint32_t, CellMark> cells;
};

struct RunState {
  RunSummary summary;
  std::set<std::string> types;
  uint64_t last_sequence = 0;
  std::map<uint64_t, PartState> parts;
};

// Returns 0 for an unknown type and for one of size kSizeMc68701. In add() a 0 never raises the
// span, which then rests on other types and on the cell addresses.
uint32_t part_size(const std::string& type) {
  const EpromType* t = find_eprom_type(type);
  return t == nullptr || t->rom_size == kSizeMc68701 ? 0 : t->size;
}

// The whole is raised to at least 1, so an empty log prints 0.0% instead of dividing by zero.
std::string percent(uint64_t part, uint64_t whole) {
  char text[16];
  std::snprintf(
      text, sizeof text, "%5.1f%%",
      100.0 * static_cast<double>(part) / static_cast<double>(std::max<uint64_t>(whole, 1)));
  return text;
}

std::string yield_text(const PartCounts& c) {
  const auto y = c.yield();
  if (!y) return "yield -";
  char text[32];
  std::snprintf(text, sizeof text, "yield %.1f%%", *y);
  return text;
}

std::string counts_text(const PartCounts& c) {
  char text[96];
  std::snprintf(text, sizeof text, "parts %u, good %u, refused %u, failed %u, ", c.parts, c.good,
                c.refused, c.failed);
  return text + yield_text(c);
}

std::string hex_address(uint32_t address) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%04X", address);
  return text;
}

std::string plural(uint64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

// Refused parts are in the divisor too: 7 good of 8 gives 87.5 whether the eighth failed or was
// refused. Without parts there is no yield, and yield_text prints a dash.
std::optional<double> PartCounts::yield() const {
  if (parts == 0) return std::nullopt;
  return 100.0 * good / parts;
}

// Ranks by the number of parts in which a cell was hard, then by failures, then by pulses. The
// address breaks ties, which keeps the order the same from one call to the next and puts equal
// neighbours side by side, as report_lines needs for joining them.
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

struct LogReader::State {
  // Every run, in the order of its first record. A run with an id takes every record of that
  // id, wherever it stands: programs logging to one file at once interleave their lines.
  std::vector<RunState> runs;
  // Holds indexes, not pointers, because runs may move its elements when it grows.
  std::map<std::string, std::size_t> by_id;
  std::optional<std::size_t> unnamed;  // the run without an id that the last such record began
  LogReport done;                      // the runs summed, and everything that is not kept per part
  std::map<uint32_t, HardCell> cells;
  std::map<uint32_t, UnstableSighting> unstable;

  // by_id and unnamed keep their old indexes after this, so no record may be added to this State
  // afterwards; report() calls it on a copy that it then drops.
  void close_runs() {
    for (RunState& run : runs) close_run(run);
    runs.clear();
  }

  // Settles each part once, by the strongest evidence: the series' verdict, then a programming
  // pass, then a refusal for needing erasure. A part programmed after such a refusal therefore
  // counts as good or failed, not refused.
  void close_run(RunState& run) {
    RunSummary& summary = run.summary;
    for (const std::string& type : run.types)
      summary.types += (summary.types.empty() ? "" : ", ") + type;
    for (const auto& [number, part] : run.parts) {
      PartCounts& counts = summary.counts;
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
      } else {
        // Parts that were merely read, checked or listed are not counted. They have no cells to
        // lose, since add() marks cells only for programmed parts.
        continue;
      }
      // Cells go in whatever the part's verdict, so a good part's slow cells show too. The same
      // part number in two runs adds two to a cell's parts.
      for (const auto& [address, mark] : part.cells) {
        HardCell& cell = cells[address];
        cell.address = address;
        ++cell.parts;
        if (mark.failed) ++cell.failed;
        cell.most_pulses = std::max(cell.most_pulses, mark.pulses);
        // Rounds up to a power of two that covers the address: 0x0801 gives 0x0802, then 0x1000,
        // while 0x07FF gives exactly 0x0800.
        done.span = std::max(done.span, std::bit_ceil(address + 1));
      }
    }
    PartCounts& all = done.all;
    all.parts += summary.counts.parts;
    all.good += summary.counts.good;
    all.refused += summary.counts.refused;
    all.failed += summary.counts.failed;
    // Moves the summary out, so the counts have to be added to the totals before this.
    done.runs.push_back(std::move(summary));
  }

  RunState& begin_run(std::string_view file, std::size_t number, const Record& r) {
    RunState& run = runs.emplace_back();
    run.summary.file = std::string(file);
    run.summary.line = number;
    run.summary.started = r.started;
    run.summary.id = r.run;
    return run;
  }

  // The run a record belongs to: the one of its id; without an id (older lines), the run the
  // record before began, unless the file changes or its sequence starts again.
  RunState& run_of(std::string_view file, std::size_t number, const Record& r) {
    if (!r.run.empty()) {
      // runs.size() is taken before begin_run appends, so a new id is given the index its run is
      // about to get.
      const auto [it, added] = by_id.try_emplace(r.run, runs.size());
      if (added) begin_run(file, number, r);
      return runs[it->second];
    }
    if (unnamed) {
      RunState& run = runs[*unnamed];
      // The sequence has to rise strictly: 1, 2, 3, 1, 2 in one file makes two runs, and a
      // repeated number also begins a new one. Records with an id in between do not disturb this,
      // as they leave unnamed alone.
      if (run.summary.file == file && r.sequence > run.last_sequence) return run;
    }
    unnamed = runs.size();
    return begin_run(file, number, r);
  }

  // The run reference stays good through this call because nothing is appended to runs after
  // run_of returns.
  void add(std::string_view file, std::size_t number, const Record& r) {
    RunState& run = run_of(file, number, r);
    run.last_sequence = r.sequence;
    ++run.summary.records;
    if (!r.type.empty()) {
      run.types.insert(r.type);
      done.span = std::max(done.span, part_size(r.type));
    }
    // Records without a part number share one entry, so a run of single jobs counts as at most one
    // part.
    PartState& part = run.parts[r.part];
    if (r.needs_erasing) part.needs_erasing = true;
    if (!r.verdict.empty()) part.verdict = r.verdict;
    if (r.programming) {
      part.programmed = true;
      for (std::size_t n = 1; n <= kMostPulses; ++n) done.pulses[n] += r.pulses[n];
      done.given_up += r.given_up;
      // One pulse is the ordinary case, so only cells with 2 or more are marked. Several passes
      // over a part keep the highest count: 3 and then 5 leaves 5.
      for (const auto& [address, pulses] : r.most)
        if (pulses >= 2) {
          CellMark& mark = part.cells[address];
          mark.pulses = std::max(mark.pulses, pulses);
        }
      if (r.failure || r.outcome == "failed") part.failed = true;
      // The cell that stopped the pass is recorded at the full 15 pulses, even if "most" does not
      // list it.
      if (r.failure) {
        CellMark& mark = part.cells[*r.failure];
        mark.failed = true;
        mark.pulses = kMostPulses;
      }
    } else if (part.programmed && r.outcome == "mismatch" && (r.pass == "verify" || r.key == "v")) {
      part.failed = true;
      for (const uint32_t address : r.differing) part.cells[address].failed = true;
    }
    // Sightings are kept by address across all parts and runs. The masks are joined, so moved 0x01
    // in one and 0x80 in another gives 0x81, and each value is listed once, in the order first
    // seen.
    for (const Unstable& u : r.unstable) {
      UnstableSighting& s = unstable[u.address];
      s.address = u.address;
      ++s.reads;
      s.moved = static_cast<uint8_t>(s.moved | u.moved);
      for (const uint8_t value : u.seen)
        if (std::find(s.values.begin(), s.values.end(), value) == s.values.end())
          s.values.push_back(value);
    }
  }
};

LogReader::LogReader() : state_(std::make_unique<State>()) {}
// Defined here, where State is a complete type, because destroying the owned State needs its
// definition.
LogReader::~LogReader() = default;

// Blank lines are skipped without a word. Any other line either adds one record or leaves one
// problem with its file and number, so a damaged line does not stop the rest from being read.
void LogReader::add_line(std::string_view file, std::size_t number, std::string_view text) {
  if (text.find_first_not_of(" \t\r") == std::string_view::npos) return;
  const auto problem = [&](std::string what) {
    state_->done.problems.push_back({std::string(file), number, std::move(what)});
  };
  // Checked before parsing, so an overlong line costs no parsing.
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
    problem("not JSON");
    return;
  }
  try {
    state_->add(file, number, read_record(line));
  } catch (const Malformed& m) {
    problem(m.what);
  }
}

// Closing runs empties them, so it is done on a copy; more lines can be added afterwards and a
// later report will include them. The maps are walked in address order, which leaves cells and
// unstable sorted by address.
LogReport LogReader::report() const {
  State state = *state_;
  state.close_runs();
  LogReport out = std::move(state.done);
  for (const auto& [address, cell] : state.cells) out.cells.push_back(cell);
  for (const auto& [address, sighting] : state.unstable) out.unstable.push_back(sighting);
  return out;
}

std::vector<std::string> report_lines(const LogReport& report) {
  std::vector<std::string> out;
  std::size_t width = 0;
  std::vector<std::string> places;
  for (const RunSummary& run : report.runs) {
    places.push_back(run.file + ":" + std::to_string(run.line));
    width = std::max(width, places.back().size());
  }
  out.push_back("Runs:");
  for (std::size_t i = 0; i < report.runs.size(); ++i) {
    const RunSummary& run = report.runs[i];
    std::string line = "  " + places[i] + std::string(width - places[i].size(), ' ');
    line += "  " + (run.started.empty() ? std::string("-") : run.started);
    line += "  " + (run.types.empty() ? std::string("-") : run.types) + ": ";
    line += counts_text(run.counts);
    out.push_back(line);
  }
  out.push_back("All " + plural(report.runs.size(), "run", "runs") + ": " +
                counts_text(report.all));

  // The bytes given up belong to the whole, so the rows and the last line share one divisor: 90
  // bytes at one pulse, 8 at two and 2 given up make 100, shown as 90.0%, 8.0% and 2.0%.
  uint64_t bytes = report.given_up;
  std::size_t last = 0;
  for (std::size_t n = 1; n <= kMostPulses; ++n) {
    bytes += report.pulses[n];
    if (report.pulses[n] != 0) last = n;
  }
  out.push_back("");
  out.push_back("Pulses per byte, all parts (" + plural(bytes, "byte", "bytes") + "):");
  // Rows stop at the highest count that occurs, with zero rows in between kept; an empty log still
  // gets the row for one pulse.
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
  // Neighbours that fared alike (a stretch of weak cells) are one line.
  constexpr std::size_t kShown = 16;
  std::vector<std::pair<HardCell, uint32_t>> stretches;  // the first cell, and the last address
  for (const HardCell& cell : report.hardest(report.cells.size())) {
    if (!stretches.empty()) {
      auto& [first, last] = stretches.back();
      if (cell.address == last + 1 && cell.parts == first.parts && cell.failed == first.failed &&
          cell.most_pulses == first.most_pulses) {
        last = cell.address;
        continue;
      }
    }
    // Tested only after the attempt to join, so the sixteenth stretch can still grow before the
    // loop ends.
    if (stretches.size() == kShown) break;
    stretches.emplace_back(cell, cell.address);
  }
  out.push_back("Hardest cells across " + plural(report.all.parts, "part", "parts") + " (" +
                plural(report.cells.size(), "cell", "cells") +
                " needed 2 pulses or more or failed):");
  for (const auto& [cell, last] : stretches) {
    std::string line = "  " + hex_address(cell.address);
    // Seven blanks match the width of "-0x0102", which keeps the text after single cells and
    // stretches in one column.
    line += last != cell.address ? "-" + hex_address(last) : std::string(7, ' ');
    line += "  hard in " + plural(cell.parts, "part", "parts");
    if (cell.failed != 0) line += ", failed in " + std::to_string(cell.failed);
    // A cell that only differed at the verify has no count of pulses in the records.
    if (cell.most_pulses != 0) line += ", at most " + plural(cell.most_pulses, "pulse", "pulses");
    out.push_back(line);
  }
  if (stretches.empty()) out.push_back("  none");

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

}  // namespace eprom
