/*
 * Writes and reads back the lines for parts, series, write-backs, serial draws and progress. Each
 * kind pairs a to_json, which sets the keys in their written order, with a from_json, which checks
 * the object first and then takes its members through typed helpers. A member of the wrong JSON
 * type throws RecordLineError, while a missing one reads as empty, zero or false unless count_at
 * requires it. Text passes through utf8_text on its way out, so that dumping the line cannot fail
 * on it. A from_json that throws may leave its target partly filled, so the line is good for use
 * only once the call returns.
 */
#include "record/record_lines.h"

#include <cmath>
#include <limits>

#include "record/record_json.h"

namespace eprom {

namespace {

using Json = nlohmann::json;

// To the microsecond, as the lines have always given seconds.
// To `places` decimals, as a person reads them.
double rounded(double value, int places) {
  // The test is on the scaled value, so NaN, infinity and a finite value that overflows when
  // scaled all give 0. With 3 places, 0.12345 becomes 123.45, then 123, then 0.123.
  const double scale = std::pow(10.0, places);
  return std::isfinite(value * scale) ? std::round(value * scale) / scale : 0;
}

// Rounds to six decimals, so 1.23456789 gives 1.234568. Unlike in rounded, a finite value too
// large to scale comes back as it is.
double microseconds(double seconds) {
  if (!std::isfinite(seconds)) return 0;
  const double scaled = seconds * 1e6;
  return std::isfinite(scaled) ? std::round(scaled) / 1e6 : seconds;
}

// Null when the member is missing, and also when j is not an object, as find then gives end(). The
// pointer leads into j and holds only while j lives unchanged.
const Json* member(const Json& j, const char* name) {
  const auto it = j.find(name);
  return it == j.end() ? nullptr : &*it;
}

uint64_t count_of(const Json& value, const char* name, uint64_t most) {
  // -1, 1.0 and "1" are all refused, as none of them is parsed as an unsigned integer. The limit
  // is tested on the 64-bit value, before a caller narrows it: 4294967296 for a uint32_t throws
  // instead of turning into 0.
  if (!value.is_number_unsigned() || value.get<uint64_t>() > most)
    throw RecordLineError("\"" + std::string(name) + "\" is not a count from 0 to " +
                          std::to_string(most));
  return value.get<uint64_t>();
}

template <typename T>
T count_at(const Json& j, const char* name) {
  const Json* value = member(j, name);
  // A required member: a missing one throws here, and null throws in count_of, since it is no
  // count.
  if (value == nullptr) throw RecordLineError("no \"" + std::string(name) + "\"");
  return static_cast<T>(count_of(*value, name, std::numeric_limits<T>::max()));
}

template <typename T>
std::optional<T> maybe_count_at(const Json& j, const char* name) {
  const Json* value = member(j, name);
  // Missing and null both mean no value; anything else must still be a count that fits T.
  if (value == nullptr || value->is_null()) return std::nullopt;
  return static_cast<T>(count_of(*value, name, std::numeric_limits<T>::max()));
}

std::string text_at(const Json& j, const char* name) {
  const Json* value = member(j, name);
  // A missing string and an empty one look the same to the caller, but null throws.
  if (value == nullptr) return {};
  if (!value->is_string()) throw RecordLineError("\"" + std::string(name) + "\" is not a string");
  return value->get<std::string>();
}

double seconds_at(const Json& j, const char* name) {
  const Json* value = member(j, name);
  if (value == nullptr) return 0;
  // Whole numbers pass as well as fractions.
  if (!value->is_number()) throw RecordLineError("\"" + std::string(name) + "\" is not a number");
  return value->get<double>();
}

bool flag_at(const Json& j, const char* name) {
  const Json* value = member(j, name);
  if (value == nullptr) return false;
  if (!value->is_boolean())
    throw RecordLineError("\"" + std::string(name) + "\" is not true or false");
  return value->get<bool>();
}

std::vector<uint64_t> counts_at(const Json& j, const char* name) {
  std::vector<uint64_t> out;
  const Json* value = member(j, name);
  if (value == nullptr) return out;
  if (!value->is_array()) throw RecordLineError("\"" + std::string(name) + "\" is not a list");
  // One bad element throws for the whole list.
  for (const Json& n : *value)
    out.push_back(count_of(n, name, std::numeric_limits<uint64_t>::max()));
  return out;
}

// A line of this kind: an object whose "operation" names it.
void expect_kind(const Json& j, const char* operation) {
  // Tested first, because text_at would read a missing operation from a non-object and the error
  // would then tell of the wrong kind instead.
  if (!j.is_object()) throw RecordLineError("not a job record (not a JSON object)");
  if (text_at(j, "operation") != operation)
    throw RecordLineError(std::string("not a line of the kind \"") + operation + "\"");
}

}  // namespace

void to_json(RecordJson& j, const PartLine& line) {
  j = RecordJson::object();
  j["sequence"] = line.sequence;
  j["part"] = line.part;
  j["operation"] = "part";
  j["type"] = utf8_text(line.type);
  j["started"] = utf8_text(line.started);
  j["ended"] = utf8_text(line.ended);
  j["outcome"] = utf8_text(line.outcome);
  j["seconds"] = microseconds(line.seconds);
  // A series with serials but none drawn for this part writes null. from_json takes serial_given
  // from the key's presence and serial from its value, so leaving the key out would lose the
  // difference.
  if (line.serial_given) {
    j["serial"] = line.serial ? RecordJson(*line.serial) : RecordJson(nullptr);
    j["serial_outcome"] = utf8_text(line.serial_outcome);
  }
  if (!line.reason.empty()) j["reason"] = utf8_text(line.reason);
  RecordJson diagnoses = RecordJson::array();
  // The list is written even when empty; a count of 5 gives one entry of the kind "needs-erasing"
  // with that count.
  if (line.needs_erasing != 0)
    diagnoses.push_back({{"kind", "needs-erasing"}, {"count", line.needs_erasing}});
  j["diagnoses"] = std::move(diagnoses);
}

void from_json(const Json& j, PartLine& line) {
  expect_kind(j, "part");
  // needs_erasing is set only inside the loop below, so without this reset a reused line would
  // keep its old count.
  line = PartLine{};
  line.sequence = count_at<uint32_t>(j, "sequence");
  line.part = count_at<uint32_t>(j, "part");
  line.type = text_at(j, "type");
  line.started = text_at(j, "started");
  line.ended = text_at(j, "ended");
  line.outcome = text_at(j, "outcome");
  // A missing outcome reads as empty text and is refused here too.
  if (line.outcome != "good" && line.outcome != "refused" && line.outcome != "failed")
    throw RecordLineError("a part's \"outcome\" is not good, refused or failed");
  line.seconds = seconds_at(j, "seconds");
  line.serial_given = member(j, "serial") != nullptr;
  line.serial = maybe_count_at<uint64_t>(j, "serial");
  line.serial_outcome = text_at(j, "serial_outcome");
  line.reason = text_at(j, "reason");
  if (const Json* diagnoses = member(j, "diagnoses")) {
    if (!diagnoses->is_array()) throw RecordLineError("\"diagnoses\" is not a list");
    for (const Json& d : *diagnoses) {
      if (!d.is_object()) throw RecordLineError("\"diagnoses\" is not an object");
      // Other kinds are passed over. An entry without a count gives 0, and of several entries of
      // this kind the last one counts.
      if (text_at(d, "kind") == "needs-erasing")
        line.needs_erasing = maybe_count_at<uint32_t>(d, "count").value_or(0);
    }
  }
}

void to_json(RecordJson& j, const SeriesLine& line) {
  j = RecordJson::object();
  j["sequence"] = line.sequence;
  j["operation"] = "series";
  j["type"] = utf8_text(line.type);
  j["outcome"] = utf8_text(line.outcome);
  j["parts"] = line.parts;
  j["good"] = line.good;
  j["refused"] = line.refused;
  j["failed"] = line.failed;
  j["seconds_per_part"] = microseconds(line.seconds_per_part);
  if (line.asked) j["asked"] = *line.asked;
  // The spent serials go out only beside a next serial; without one they are not written, even if
  // the list holds some.
  if (line.next_serial) {
    j["next_serial"] = *line.next_serial;
    j["spent_serials"] = line.spent_serials;
  }
  j["stopped"] = line.stopped;
}

void from_json(const Json& j, SeriesLine& line) {
  expect_kind(j, "series");
  line = SeriesLine{};
  line.sequence = count_at<uint32_t>(j, "sequence");
  line.type = text_at(j, "type");
  line.outcome = text_at(j, "outcome");
  // These four counts may be missing and then read as 0, whereas a line without a sequence is
  // refused.
  line.parts = maybe_count_at<uint32_t>(j, "parts").value_or(0);
  line.good = maybe_count_at<uint32_t>(j, "good").value_or(0);
  line.refused = maybe_count_at<uint32_t>(j, "refused").value_or(0);
  line.failed = maybe_count_at<uint32_t>(j, "failed").value_or(0);
  line.seconds_per_part = seconds_at(j, "seconds_per_part");
  line.asked = maybe_count_at<uint32_t>(j, "asked");
  line.next_serial = maybe_count_at<uint64_t>(j, "next_serial");
  line.spent_serials = counts_at(j, "spent_serials");
  line.stopped = flag_at(j, "stopped");
}

void to_json(RecordJson& j, const WriteBackLine& line) {
  // The outcome is fixed for this kind, so the struct does not hold it and from_json does not look
  // at it.
  j = {{"operation", "write-back"}, {"outcome", "failed"}, {"reason", utf8_text(line.reason)}};
}

void from_json(const Json& j, WriteBackLine& line) {
  expect_kind(j, "write-back");
  line.reason = text_at(j, "reason");
}

void to_json(RecordJson& j, const SerialDrawLine& line) {
  j = {{"serial", line.serial},
       {"station", utf8_text(line.station)},
       {"run", utf8_text(line.run)},
       {"part", line.part},
       {"drawn", utf8_text(line.drawn)}};
}

void from_json(const Json& j, SerialDrawLine& line) {
  // This kind is written without an "operation" key, so being an object is all that can be checked
  // before the members. The serial and the part must be there; the texts may be missing.
  if (!j.is_object()) throw RecordLineError("not a serial's line (not a JSON object)");
  line.serial = count_at<uint64_t>(j, "serial");
  line.station = text_at(j, "station");
  line.run = text_at(j, "run");
  line.part = count_at<uint32_t>(j, "part");
  line.drawn = text_at(j, "drawn");
}

void to_json(RecordJson& j, const ProgressLine& line) {
  j = RecordJson::object();
  j["step"] = utf8_text(line.step);
  j["address"] = line.address;
  j["done"] = line.done;
  j["total"] = line.total;
  j["share"] = rounded(line.share, 3);
  // Null stands for a time not yet known, so the key is in every progress line. Both branches are
  // made RecordJson because the conditional needs one type.
  j["seconds_left"] =
      line.seconds_left ? RecordJson(rounded(*line.seconds_left, 1)) : RecordJson(nullptr);
  j["state"] = utf8_text(line.state);
}

void from_json(const Json& j, ProgressLine& line) {
  if (!j.is_object()) throw RecordLineError("not a progress line (not a JSON object)");
  line = ProgressLine{};
  line.step = text_at(j, "step");
  line.address = count_at<uint32_t>(j, "address");
  line.done = count_at<uint32_t>(j, "done");
  line.total = count_at<uint32_t>(j, "total");
  line.share = seconds_at(j, "share");
  // Null is caught here because seconds_at would throw on it; like a missing key it leaves the
  // optional empty.
  if (const Json* left = member(j, "seconds_left"); left != nullptr && !left->is_null())
    line.seconds_left = seconds_at(j, "seconds_left");
  line.state = text_at(j, "state");
}

}  // namespace eprom
