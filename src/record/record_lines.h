#pragma once
// The job record's lines, each kind defined once: what it holds, the keys it is written under
// and the order they stand in (to_json), and how it is read back (from_json). The program
// writes them with the run's id and who asked put first; `eprom report` and --json readers
// take them back. An operation's record is job_record.h's JobRecord, written by to_json; the
// report reads only the members it sums from it, older forms included.
//
//   part:       a series' line for each part, its verdict ("good", "refused", "failed")
//   series:     the series' own line as it ends
//   write-back: a socket file the card could not write back (the part's new contents lost)
//   serial draw: a line of a serial file's history, one a serial drawn
//   progress:   --progress=json, a command's progress as it runs (on its own stream)

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "record/job_record.h"

namespace eprom {

// A line of a known kind whose member is missing or of the wrong kind: what is wrong, in the
// words the report tells it.
struct RecordLineError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct PartLine {
  uint32_t sequence = 0;
  uint32_t part = 0;  // from 1
  std::string type;
  std::string started, ended;  // ISO 8601 UTC
  std::string outcome;         // "good", "refused", "failed"
  double seconds = 0;          // the part's job, the waits for the operator left out
  // Where the series gives serials: the one drawn for the part (none: none drawn), and
  // "carried", "spent" or "none". Lines of older programs name no outcome.
  bool serial_given = false;
  std::optional<uint64_t> serial;
  std::string serial_outcome;
  std::string reason;          // the first error, where there was one
  uint32_t needs_erasing = 0;  // cells that need erasing: the part was refused before a pulse
  bool operator==(const PartLine&) const = default;
};

struct SeriesLine {
  uint32_t sequence = 0;
  std::string type;
  std::string outcome;  // "good": every part good and not stopped; else "failed"
  uint32_t parts = 0, good = 0, refused = 0, failed = 0;
  double seconds_per_part = 0;
  std::optional<uint32_t> asked;  // the parts asked for (none: until the operator stops)
  // Where the series gives serials: the next one, and those drawn that no part carries.
  std::optional<uint64_t> next_serial;
  std::vector<uint64_t> spent_serials;
  bool stopped = false;
  bool operator==(const SeriesLine&) const = default;
};

struct WriteBackLine {
  std::string reason;
  bool operator==(const WriteBackLine&) const = default;
};

struct SerialDrawLine {
  uint64_t serial = 0;
  std::string station, run;
  uint32_t part = 0;
  std::string drawn;  // ISO 8601 UTC
  bool operator==(const SerialDrawLine&) const = default;
};

struct ProgressLine {
  std::string step;  // "programming"
  uint32_t address = 0, done = 0, total = 0;
  double share = 0;                    // to 3 places
  std::optional<double> seconds_left;  // to 1 place; none (null) while not yet known
  std::string state;                   // "running", "finished", "stopped"
  bool operator==(const ProgressLine&) const = default;
};

// Written in the order the members are set, as readers of the log expect them.
using RecordJson = nlohmann::ordered_json;

// An operation's record (record_json gives its line).
void to_json(RecordJson& j, const JobRecord& record);
void to_json(RecordJson& j, const PartLine& line);
void to_json(RecordJson& j, const SeriesLine& line);
void to_json(RecordJson& j, const WriteBackLine& line);
void to_json(RecordJson& j, const SerialDrawLine& line);
void to_json(RecordJson& j, const ProgressLine& line);
void from_json(const nlohmann::json& j, PartLine& line);
void from_json(const nlohmann::json& j, SeriesLine& line);
void from_json(const nlohmann::json& j, WriteBackLine& line);
void from_json(const nlohmann::json& j, SerialDrawLine& line);
void from_json(const nlohmann::json& j, ProgressLine& line);

// The line as the log holds it: one line of ASCII, without its end.
std::string record_line(const RecordJson& line);
// The same, the run's id and who asked put first, as every record's line has them.
std::string record_line(const RecordJson& line, const Invocation& by);

}  // namespace eprom
