// The job record's JSON writer (--log): a record of any contents, with texts of any bytes
// (host file names and a command's reasons can hold anything), counts up to their limits and
// seconds of any value, is written as one line that a real JSON parser reads back to the same
// values. Texts come back as written where they are UTF-8, byte for byte as Latin-1 where they
// are not; seconds that are not finite come back as 0.
//
// The input is read field by field in the order of the checks below.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "common/fuzz_input.h"
#include "record/job_record.h"
#include "record/record_json.h"
#include "record/record_lines.h"

namespace {

using namespace eprom;
using nlohmann::json;

// What a text should read back as: valid UTF-8 as it is, any other byte as the Latin-1
// character of that value.
std::string expected_text(const std::string& bytes) {
  // Walks the bytes once: each step either copies a whole valid sequence or turns a single byte
  // into two, so the result is always valid UTF-8 whatever went in.
  std::string out;
  for (std::size_t i = 0; i < bytes.size();) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    // The lead byte fixes the length. 0x80 to 0xBF cannot start a sequence, 0xC0 and 0xC1 could
    // only start an overlong one, and 0xF5 and up would pass U+10FFFF, so these get 0 and count as
    // Latin-1.
    std::size_t n = b < 0x80                 ? 1
                    : b >= 0xC2 && b <= 0xDF ? 2
                    : b >= 0xE0 && b <= 0xEF ? 3
                    : b >= 0xF0 && b <= 0xF4 ? 4
                                             : 0;
    // A sequence cut off by the end of the text fails the length test and falls to the branch that
    // sets n to 0, so the loop below never reads past the end.
    if (n > 1 && i + n <= bytes.size()) {
      uint32_t cp = b & (n == 2 ? 0x1Fu : n == 3 ? 0x0Fu : 0x07u);
      // A byte that is not a continuation sets n to 0, which also ends the loop; cp is then of no
      // use, but n stays 0 whatever the range check makes of it.
      for (std::size_t k = 1; k < n && n != 0; ++k) {
        const auto c = static_cast<unsigned char>(bytes[i + k]);
        if ((c & 0xC0) != 0x80) n = 0;
        cp = (cp << 6) | (c & 0x3Fu);
      }
      // Overlong forms, surrogates and values past U+10FFFF are not UTF-8 although their bytes
      // have the right shape: ED A0 80 gives cp 0xD800 and is refused. Two-byte forms need no
      // check, since lead 0xC2 already starts at 0x80.
      if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
          (cp >= 0xD800 && cp <= 0xDFFF))
        n = 0;
    } else if (n > 1) {
      n = 0;
    }
    // Only the lead byte is converted and passed over; the bytes after it are judged afresh. A
    // lone E9 becomes C3 A9, and ED A0 80 becomes C3 AD C2 A0 C2 80. The byte here is never below
    // 0x80, so the two-byte form is right.
    if (n == 0) {
      out += static_cast<char>(0xC0 | (b >> 6));
      out += static_cast<char>(0x80 | (b & 0x3F));
      ++i;
    } else {
      out.append(bytes, i, n);
      i += n;
    }
  }
  return out;
}

// Draws typed values from the input. It keeps a reference, not a copy, so the record and the
// series lines after it use successive parts of the same input.
class Reader {
 public:
  explicit Reader(fuzz::FuzzInput& in) : in_(in) {}
  // Up to 23 bytes of any value, so NUL, quotes, line feeds and broken UTF-8 all reach the
  // writers.
  std::string text() {
    std::string out;
    const std::size_t length = in_.below(24);
    for (std::size_t i = 0; i < length; ++i) out += static_cast<char>(in_.byte());
    return out;
  }
  uint64_t u64() { return (static_cast<uint64_t>(in_.u32()) << 32) | in_.u32(); }
  // The bits are taken as they come, so NaN, infinities, negative and denormal values turn up as
  // well as ordinary ones. memcpy reinterprets them without breaking the aliasing rules.
  double real() {
    const uint64_t bits = u64();
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }
  bool flag() { return (in_.byte() & 1) != 0; }
  // A time between 1970 and 2255 (as far as the clock's nanoseconds reach), to the nanosecond.
  std::chrono::system_clock::time_point when() {
    // The modulus is below the int64_t limit of about 9.22e18, so the count is never negative;
    // same_time counts on that when it cuts to milliseconds.
    const auto ns = static_cast<int64_t>(u64() % 9'000'000'000'000'000'000ull);
    return std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::nanoseconds(ns)));
  }
  fuzz::FuzzInput& in() { return in_; }

 private:
  fuzz::FuzzInput& in_;
};

// The order of the draws gives each input byte its meaning, so moving or adding one changes what a
// stored input tests. Each optional part follows a flag of its own, so any mix of them can occur.
JobRecord make_record(Reader& r) {
  JobRecord rec;
  rec.sequence = r.in().u32();
  // Any byte, not just a letter: 0xE9 must read back as the two bytes C3 A9.
  rec.key = static_cast<char>(r.in().byte());
  rec.operation = r.text();
  rec.type = r.text();
  rec.algorithm = r.text();
  rec.card = r.text();
  rec.started = r.when();
  // Drawn independently of the start, so a job may end before it began; the writer has to give
  // both times as they are.
  rec.ended = r.when();
  rec.start = r.in().u32();
  rec.count = r.in().u32();
  rec.crc32 = r.in().u32();
  rec.sum16 = static_cast<uint16_t>(r.in().u32());
  // The number is cast straight to the enum, so the bound has to keep step with the enum's values.
  // The same holds for the kind of a diagnosis below.
  rec.outcome = static_cast<Outcome>(r.in().below(6));
  if (r.flag()) {
    Mismatches m;
    // The count is not tied to the number of cells listed, which is at most 7, so the two must be
    // written independently.
    m.count = r.in().u32();
    m.went_on = r.flag();
    for (std::size_t n = r.in().below(8); n > 0; --n)
      m.first.push_back(MismatchCell{r.in().u32(), r.in().byte(), r.in().byte()});
    rec.mismatch = m;
  }
  // Braces evaluate their arguments from left to right, which keeps the draws in a fixed order; a
  // function call's parentheses would not.
  if (r.flag()) rec.failure = ProgramFailure{r.in().u32(), r.in().byte(), r.in().byte()};
  if (r.flag()) {
    FileFault f;
    f.dos_code = static_cast<uint16_t>(r.in().u32());
    f.message = r.text();
    f.host_reason = r.text();
    rec.file = f;
  }
  if (r.flag()) {
    PrinterFault p;
    p.reason = r.text();
    // The cast lets the status be negative: 0xFFFFFFFF becomes -1.
    if (r.flag()) p.exit_status = static_cast<int>(r.in().u32());
    rec.printer = p;
  }
  if (r.flag()) {
    PulseSummary p;
    // Slot 0 is passed over because the JSON has no place for it: its list starts with slot 1.
    for (std::size_t n = 1; n < p.bytes.size(); ++n) p.bytes[n] = r.in().u32();
    p.failed = r.in().u32();
    p.counts = r.u64();
    p.seconds = r.real();
    for (std::size_t n = r.in().below(4); n > 0; --n)
      p.most.push_back(AddressPulses{r.in().u32(), r.in().u32()});
    rec.pulses = p;
  }
  rec.wait_counts = r.u64();
  rec.wait_seconds = r.real();
  rec.wall_seconds = r.real();
  for (std::size_t n = r.in().below(4); n > 0; --n) {
    Diagnosis d;
    d.kind = static_cast<DiagnosisKind>(r.in().below(5));
    d.line = r.text();
    // A bit of 0 that is present is not the same as no bit, and the two must stay apart in the
    // JSON.
    if (r.flag()) d.held_at = r.in().byte() & 1;
    d.count = r.in().u32();
    rec.diagnoses.push_back(d);
  }
  rec.pass = r.text();
  return rec;
}

// The type is tested first because get throws on a value of another type.
void same_text(const json& j, const std::string& written, const char* what) {
  if (!j.is_string() || j.get<std::string>() != expected_text(written))
    fuzz::fail("a text did not read back", what);
}

template <typename T>
void same_count(const json& j, T value, const char* what) {
  // Requires a JSON integer, so a large 64-bit count written in floating form fails even if its
  // value is close.
  if (!j.is_number_integer() || j.get<uint64_t>() != static_cast<uint64_t>(value))
    fuzz::fail("a count did not read back", what);
}

// Compares exactly, so the writer must give enough digits to restore the same double. A whole
// number may be written without a fraction, and -0.0 passes as 0.
void same_real(const json& j, double value, const char* what) {
  const double expected = std::isfinite(value) ? value : 0.0;
  if (!j.is_number() || j.get<double>() != expected) fuzz::fail("seconds did not read back", what);
}

void same_hex(const json& j, uint32_t value, int digits, const char* what) {
  char text[16];
  // Pads with zeros to the given width, in capitals: 0x1A2B is "00001A2B" with 8 digits and "1A2B"
  // with 4.
  std::snprintf(text, sizeof text, "%0*X", digits, value);
  if (!j.is_string() || j.get<std::string>() != text)
    fuzz::fail("a digest did not read back", what);
}

// ISO 8601 UTC to the millisecond, and the same millisecond.
void same_time(const json& j, std::chrono::system_clock::time_point when, const char* what) {
  if (!j.is_string()) fuzz::fail("a time is not a text", what);
  const std::string text = j.get<std::string>();
  std::tm tm{};
  int millis = -1;
  char zone = 0;
  // The widths in the format are only upper limits, so a month written as "1" would still scan;
  // the length of 24, as in "2024-01-02T03:04:05.678Z", rules out missing padding and anything
  // trailing.
  if (text.size() != 24 ||
      std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d.%3d%c", &tm.tm_year, &tm.tm_mon,
                  &tm.tm_mday, &tm.tm_hour, &tm.tm_min, &tm.tm_sec, &millis, &zone) != 8 ||
      zone != 'Z')
    fuzz::fail("a time is not ISO 8601 UTC", text);
  // tm counts years from 1900 and months from 0; timegm then reads the fields as UTC, whatever the
  // local time zone.
  tm.tm_year -= 1900;
  tm.tm_mon -= 1;
  // The cast cuts and does not round: 1.9996 s is 1999 ms, so a writer that rounded up to 2.000
  // would fail.
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch());
  if (static_cast<int64_t>(timegm(&tm)) * 1000 + millis != ms.count())
    fuzz::fail("a time did not read back", text);
}

// A line of one of the series' kinds reads back to what was written (texts as expected_text
// gives them), and what is read back is written as the same line again.
template <typename Line>
Line read_back(const Line& written, const char* what) {
  const std::string line = record_line(written);
  if (line.find('\n') != std::string::npos) fuzz::fail("a line is more than one line", what);
  // With exceptions off, a line that does not parse comes back as a discarded value, which the
  // next test reports with the line itself.
  const json j = json::parse(line, nullptr, /*allow_exceptions=*/false);
  if (j.is_discarded() || !j.is_object()) fuzz::fail("a line is not JSON", line);
  Line back;
  try {
    back = j.get<Line>();
  } catch (const RecordLineError& e) {
    fuzz::fail("a line the program wrote does not read back", e.what());
  }
  // Also covers fields the callers do not compare, such as a part's end or a series' seconds per
  // part: one lost in reading would change the second line. Texts are valid UTF-8 by now, so
  // writing them again must not alter them.
  if (record_line(back) != line) fuzz::fail("a line read back is written otherwise", line);
  return back;
}

void check_series_lines(Reader& r) {
  PartLine part;
  part.sequence = r.in().u32();
  part.part = r.in().u32();
  part.type = r.text();
  part.started = iso8601_utc(r.when());
  part.ended = iso8601_utc(r.when());
  part.outcome = std::vector<std::string>{"good", "refused", "failed"}[r.in().below(3)];
  part.seconds = r.real();
  // Three cases: no serial asked for, one asked for but without a number, and one with a number.
  // The outcome text is set only in the last two.
  part.serial_given = r.flag();
  if (part.serial_given && r.flag()) part.serial = r.u64();
  if (part.serial_given) part.serial_outcome = r.text();
  part.reason = r.text();
  part.needs_erasing = r.in().u32();
  const PartLine p = read_back(part, "part");
  if (p.sequence != part.sequence || p.part != part.part || p.serial != part.serial ||
      p.serial_given != part.serial_given || p.needs_erasing != part.needs_erasing ||
      p.outcome != part.outcome || p.started != part.started)
    fuzz::fail("a part's line did not read back");
  if (p.type != expected_text(part.type) || p.reason != expected_text(part.reason) ||
      p.serial_outcome != expected_text(part.serial_outcome))
    fuzz::fail("a part's text did not read back");
  // Seconds may lose digits here, unlike in the job record: the margin is a millionth of the value
  // plus a millionth of a second, about 0.001 for 1000 s. Values that are not finite must come
  // back as exactly 0.
  if (std::isfinite(part.seconds)
          ? std::fabs(p.seconds - part.seconds) > 1e-6 * (1 + std::fabs(part.seconds))
          : p.seconds != 0)
    fuzz::fail("a part's seconds did not read back");

  SeriesLine series;
  series.sequence = r.in().u32();
  series.type = r.text();
  series.outcome = r.flag() ? "good" : "failed";
  series.parts = r.in().u32();
  series.good = r.in().u32();
  series.refused = r.in().u32();
  series.failed = r.in().u32();
  series.seconds_per_part = r.real();
  if (r.flag()) series.asked = r.in().u32();
  // Spent serials, at most 5, are drawn only along with a next serial.
  if (r.flag()) {
    series.next_serial = r.u64();
    for (std::size_t n = r.in().below(6); n > 0; --n) series.spent_serials.push_back(r.u64());
  }
  series.stopped = r.flag();
  const SeriesLine s = read_back(series, "series");
  // The optional fields compare as a whole, so an absent number that came back as 0 would fail;
  // the spent serials must keep their order too.
  if (s.sequence != series.sequence || s.parts != series.parts || s.good != series.good ||
      s.refused != series.refused || s.failed != series.failed || s.asked != series.asked ||
      s.next_serial != series.next_serial || s.spent_serials != series.spent_serials ||
      s.stopped != series.stopped || s.type != expected_text(series.type))
    fuzz::fail("a series' line did not read back");

  const WriteBackLine lost{r.text()};
  if (read_back(lost, "write-back").reason != expected_text(lost.reason))
    fuzz::fail("a write-back line did not read back");
}

}  // namespace

// Builds one record, writes it, parses the line with the JSON library and compares it field by
// field, then does the same round trip for the series' lines with what is left of the input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::FuzzInput in(data, size);
  Reader reader(in);
  const JobRecord r = make_record(reader);
  const std::string line = record_json(r);
  // A line feed inside a text has to come out escaped, since a raw one would split the record in
  // two.
  if (line.find('\n') != std::string::npos) fuzz::fail("a record is more than one line");
  const json j = json::parse(line, nullptr, /*allow_exceptions=*/false);
  if (j.is_discarded() || !j.is_object()) fuzz::fail("a record's line is not JSON", line);

  // at() throws when a key is missing and nothing here catches it, so a field left out also ends
  // the run.
  same_count(j.at("sequence"), r.sequence, "sequence");
  same_time(j.at("started"), r.started, "started");
  same_time(j.at("ended"), r.ended, "ended");
  same_text(j.at("key"), std::string(1, r.key), "key");
  same_text(j.at("operation"), r.operation, "operation");
  same_text(j.at("type"), r.type, "type");
  same_text(j.at("algorithm"), r.algorithm, "algorithm");
  same_text(j.at("card"), r.card, "card");
  same_count(j.at("start"), r.start, "start");
  same_count(j.at("count"), r.count, "count");
  same_hex(j.at("crc32"), r.crc32, 8, "crc32");
  same_hex(j.at("sum16"), r.sum16, 4, "sum16");
  same_text(j.at("outcome"), std::string(outcome_name(r.outcome)), "outcome");
  // An absent part must have no key at all, not a null, and a present one must have its key; the
  // other optional parts follow the same rule.
  if (j.contains("mismatch") != r.mismatch.has_value()) fuzz::fail("mismatch came or went");
  if (r.mismatch) {
    const json& m = j.at("mismatch");
    same_count(m.at("count"), r.mismatch->count, "mismatch count");
    if (m.at("went_on") != r.mismatch->went_on) fuzz::fail("went_on did not read back");
    // Sizes are compared before the loop because indexing a const JSON array does not check its
    // bounds.
    if (m.at("first").size() != r.mismatch->first.size()) fuzz::fail("first cells lost");
    for (std::size_t i = 0; i < r.mismatch->first.size(); ++i) {
      same_count(m.at("first")[i].at("address"), r.mismatch->first[i].address, "address");
      same_count(m.at("first")[i].at("part"), r.mismatch->first[i].part, "part");
      same_count(m.at("first")[i].at("buffer"), r.mismatch->first[i].buffer, "buffer");
    }
  }
  if (j.contains("failure") != r.failure.has_value()) fuzz::fail("failure came or went");
  if (r.failure) {
    same_count(j.at("failure").at("address"), r.failure->address, "failure address");
    same_count(j.at("failure").at("wanted"), r.failure->wanted, "wanted");
    same_count(j.at("failure").at("read_back"), r.failure->read_back, "read_back");
  }
  if (j.contains("file") != r.file.has_value()) fuzz::fail("file came or went");
  if (r.file) {
    same_count(j.at("file").at("dos_code"), r.file->dos_code, "dos_code");
    same_text(j.at("file").at("message"), r.file->message, "file message");
    same_text(j.at("file").at("host_reason"), r.file->host_reason, "host_reason");
  }
  if (j.contains("printer") != r.printer.has_value()) fuzz::fail("printer came or went");
  if (r.printer) {
    same_text(j.at("printer").at("reason"), r.printer->reason, "printer reason");
    if (j.at("printer").contains("exit_status") != r.printer->exit_status.has_value())
      fuzz::fail("exit_status came or went");
    // Compared as a signed number, since a status can be below zero.
    if (r.printer->exit_status &&
        j.at("printer").at("exit_status").get<int64_t>() != *r.printer->exit_status)
      fuzz::fail("exit_status did not read back");
  }
  if (j.contains("pulses") != r.pulses.has_value()) fuzz::fail("pulses came or went");
  if (r.pulses) {
    const json& p = j.at("pulses");
    if (p.at("bytes").size() != 15) fuzz::fail("not 15 pulse counts");
    // The JSON list counts from 0 and the record from 1: element 0 is bytes[1] and element 14 is
    // bytes[15].
    for (std::size_t n = 1; n < 16; ++n)
      same_count(p.at("bytes")[n - 1], r.pulses->bytes[n], "bytes");
    same_count(p.at("failed"), r.pulses->failed, "failed");
    same_count(p.at("counts"), r.pulses->counts, "pulse counts");
    same_real(p.at("seconds"), r.pulses->seconds, "pulse seconds");
    if (p.at("most").size() != r.pulses->most.size()) fuzz::fail("most addresses lost");
    for (std::size_t i = 0; i < r.pulses->most.size(); ++i) {
      same_count(p.at("most")[i].at("address"), r.pulses->most[i].address, "most address");
      same_count(p.at("most")[i].at("pulses"), r.pulses->most[i].pulses, "most pulses");
    }
  }
  same_count(j.at("waits").at("counts"), r.wait_counts, "wait counts");
  same_real(j.at("waits").at("seconds"), r.wait_seconds, "wait seconds");
  same_real(j.at("wall_seconds"), r.wall_seconds, "wall_seconds");
  if (j.at("diagnoses").size() != r.diagnoses.size()) fuzz::fail("diagnoses lost");
  for (std::size_t i = 0; i < r.diagnoses.size(); ++i) {
    const json& d = j.at("diagnoses")[i];
    const Diagnosis& want = r.diagnoses[i];
    same_text(d.at("kind"), std::string(diagnosis_name(want.kind)), "kind");
    // The line is a plain string, so being empty is what stands for absent, and its key must then
    // be missing. The pass below works the same way.
    if (d.contains("line") != !want.line.empty()) fuzz::fail("a line came or went");
    if (!want.line.empty()) same_text(d.at("line"), want.line, "line");
    if (d.contains("held_at") != want.held_at.has_value()) fuzz::fail("held_at came or went");
    // same_count accepts only an integer, so the bit has to be written as 0 or 1, not as false or
    // true.
    if (want.held_at) same_count(d.at("held_at"), *want.held_at, "held_at");
    same_count(d.at("count"), want.count, "diagnosis count");
  }
  if (j.contains("pass") != !r.pass.empty()) fuzz::fail("pass came or went");
  if (!r.pass.empty()) same_text(j.at("pass"), r.pass, "pass");
  check_series_lines(reader);
  return 0;
}
