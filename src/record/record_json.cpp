/*
 * Turns job records into the log's single-line ASCII JSON. to_json fills an insertion-ordered
 * object from a JobRecord, with a small builder for each nested part, and record_json and
 * record_line pass such objects to dumped for the text. Free text goes through utf8 before it
 * enters an object, because the library's dump throws on a string that is not valid UTF-8.
 * Optional members are written just when they hold something, so a reader must take a missing key
 * as no value. with_invocation works on a finished line: it parses the text and writes it again
 * with the invocation's keys in front.
 */
#include "record/record_json.h"

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <vector>

#include "platform/hex_text.h"
#include "platform/utc_time.h"
#include "record/record_lines.h"

namespace eprom {

namespace {

// Fields in the order they are set, as a reader of the log expects them.
using Json = nlohmann::ordered_json;

// Length of the UTF-8 sequence starting at s[i], or 0 when it is not a valid one.
std::size_t utf8_length(std::string_view s, std::size_t i) {
  // Read as unsigned, since a plain char may be signed and bytes from 0x80 up would then compare
  // as negative.
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char b = byte(i);
  std::size_t n = 0;
  uint32_t cp = 0;
  // The lead byte gives the length and the top bits of the code point. 0xC0 and 0xC1 could only
  // begin overlong two-byte forms, so they are refused here and the check at the end needs no case
  // for n == 2.
  if (b >= 0xC2 && b <= 0xDF) {
    n = 2;
    cp = b & 0x1Fu;
  } else if (b >= 0xE0 && b <= 0xEF) {
    n = 3;
    cp = b & 0x0Fu;
  } else if (b >= 0xF0 && b <= 0xF4) {
    n = 4;
    cp = b & 0x07u;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is refused before the loop, which reads up to s[i +
  // n - 1].
  if (i + n > s.size()) return 0;
  // Six bits join from each following byte: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
  for (std::size_t k = 1; k < n; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (byte(i + k) & 0x3Fu);
  }
  // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
  if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
      (cp >= 0xD800 && cp <= 0xDFFF))
    return 0;
  return n;
}

// The text as UTF-8: a byte that is no part of a UTF-8 sequence is taken as Latin-1, so that
// nothing is dropped.
std::string utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    // ASCII is given its length here, because utf8_length returns 0 for a byte below 0x80.
    const std::size_t n = b >= 0x80 ? utf8_length(text, i) : 1;
    if (n > 0) {
      out.append(text.substr(i, n));
      i += n;
      continue;
    }
    // A Latin-1 byte's value is its code point, here spread over two bytes: 0xE9 becomes 0xC3
    // 0xA9. One input byte is used up, so the next is tried as a start of its own.
    out += static_cast<char>(0xC0 | (b >> 6));
    out += static_cast<char>(0x80 | (b & 0x3F));
    ++i;
  }
  return out;
}

// JSON has no NaN or infinity and the library would write null for them; 0 keeps the member a
// number.
double finite(double value) { return std::isfinite(value) ? value : 0; }

// The count comes from the record, not from the length of the list beside it.
Json mismatch_json(const Mismatches& m) {
  Json first = Json::array();
  for (const MismatchCell& c : m.first)
    first.push_back({{"address", c.address}, {"part", c.part}, {"buffer", c.buffer}});
  return {{"count", m.count}, {"went_on", m.went_on}, {"first", std::move(first)}};
}

Json pulses_json(const PulseSummary& p) {
  Json most = Json::array();
  for (const AddressPulses& a : p.most)
    most.push_back({{"address", a.address}, {"pulses", a.pulses}});
  Json hard = Json::array();
  for (const HardRange& h : p.hard) {
    Json range = {{"first", h.first}, {"last", h.last}, {"pulses", h.pulses}};
    // Written just when true; a reader takes a missing key as false.
    if (h.given_up) range["given_up"] = true;
    hard.push_back(std::move(range));
  }
  // The list leaves out element 0, so its first entry is p.bytes[1]; p.bytes must hold at least
  // one element for begin() + 1 to be valid.
  return {{"bytes", std::vector<uint32_t>(p.bytes.begin() + 1, p.bytes.end())},
          {"failed", p.failed},
          {"counts", p.counts},
          {"seconds", finite(p.seconds)},
          {"most", std::move(most)},
          {"hard", std::move(hard)}};
}

Json diagnosis_json(const Diagnosis& d) {
  Json o = {{"kind", diagnosis_name(d.kind)}};
  if (!d.line.empty()) o["line"] = utf8(d.line);
  // Presence is tested, not value, so a held_at of 0 is still written.
  if (d.held_at) o["held_at"] = *d.held_at;
  o["count"] = d.count;
  return o;
}

// Appends to o, so the moment of the call decides where these keys stand: first in record_line,
// after the sequence in to_json. An empty command is told as "menu" and gets no key of its own,
// while the arguments are written even when there are none, as [].
void add_invocation(Json& o, const Invocation& by) {
  if (!by.run.empty()) o["run"] = utf8(by.run);
  if (!by.station.empty()) o["station"] = utf8(by.station);
  o["from"] = by.command.empty() ? "menu" : "command";
  if (!by.command.empty()) o["command"] = utf8(by.command);
  Json arguments = Json::array();
  for (const std::string& a : by.arguments) arguments.push_back(utf8(a));
  o["arguments"] = std::move(arguments);
}

Json image_json(const ImageNote& image) {
  Json o = {{"use", image_use_name(image.use)},
            {"file", utf8(image.file)},
            {"format", utf8(image.format)},
            {"first", image.first},
            {"bytes", image.bytes},
            {"crc32", hex_digits(image.crc32, 8)}};
  if (!image.error.empty()) o["error"] = utf8(image.error);
  return o;
}

Json unstable_json(const UnstableCells& u) {
  Json first = Json::array();
  for (const UnstableMark& c : u.first)
    first.push_back({{"address", c.address}, {"seen", c.seen}, {"moved", c.moved}});
  return {{"reads", u.reads}, {"count", u.count}, {"first", std::move(first)}};
}

// One line, all of it ASCII: what is not is escaped, so that the line shows the same
// on any terminal and in any file.
std::string dumped(const Json& j) { return j.dump(-1, ' ', /*ensure_ascii=*/true); }

}  // namespace

std::string record_line(const RecordJson& line) { return dumped(line); }

// Starts a new object, since an ordered object keeps its keys in the order they were first set. If
// the line has a key the invocation has set already, the line's value replaces it but the key
// stays in front.
std::string record_line(const RecordJson& line, const Invocation& by) {
  Json o = Json::object();
  add_invocation(o, by);
  for (const auto& [key, value] : line.items()) o[key] = value;
  return dumped(o);
}

std::string with_invocation(const std::string& object_line, const Invocation& by) {
  // Without exceptions, text that does not parse gives a discarded value, which is not an object,
  // so it is returned unchanged like any other JSON that is no object. The ordered type keeps the
  // line's own key order.
  const Json line = Json::parse(object_line, nullptr, /*allow_exceptions=*/false);
  if (!line.is_object()) return object_line;
  return record_line(line, by);
}

std::string_view image_use_name(ImageNote::Use use) {
  // With no default label a compiler can warn of an enumerator without a case; such a value ends
  // up as "read".
  switch (use) {
    case ImageNote::Use::kRead: return "read";
    case ImageNote::Use::kWritten: return "written";
    case ImageNote::Use::kNotWritten: return "not-written";
  }
  return "read";
}

std::string utf8_text(std::string_view text) { return utf8(text); }

std::string iso8601_utc(std::chrono::system_clock::time_point when) {
  const UtcTime t = utc_time(when);
  // The usual form takes 24 characters and the terminator; snprintf would cut a longer one short
  // rather than write past the end.
  char text[96];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02u:%02u:%02u.%03uZ", t.year, t.month, t.day,
                t.hour, t.minute, t.second, t.millisecond);
  return text;
}

// The conversion to RecordJson runs the to_json for JobRecord.
std::string record_json(const JobRecord& r) { return dumped(RecordJson(r)); }

void to_json(RecordJson& o, const JobRecord& r) {
  // Whatever o held is dropped; from here on the order of the statements is the order of the keys
  // in the line.
  o = RecordJson::object();
  o["sequence"] = r.sequence;
  add_invocation(o, r.invocation);
  if (r.part) o["part"] = *r.part;
  o["started"] = iso8601_utc(r.started);
  o["ended"] = iso8601_utc(r.ended);
  // Made a string of one character, since the library stores a bare char as a number.
  o["key"] = utf8(std::string(1, r.key));
  o["operation"] = utf8(r.operation);
  o["type"] = utf8(r.type);
  o["algorithm"] = utf8(r.algorithm);
  o["card"] = utf8(r.card);
  o["start"] = r.start;
  o["count"] = r.count;
  o["crc32"] = hex_digits(r.crc32, 8);
  o["sum16"] = hex_digits(r.sum16, 4);
  o["outcome"] = outcome_name(r.outcome);
  if (!r.reason.empty()) o["reason"] = utf8(r.reason);
  if (r.mismatch) o["mismatch"] = mismatch_json(*r.mismatch);
  if (r.failure)
    o["failure"] = {{"address", r.failure->address},
                    {"wanted", r.failure->wanted},
                    {"read_back", r.failure->read_back}};
  if (r.file)
    o["file"] = {{"dos_code", r.file->dos_code},
                 {"message", utf8(r.file->message)},
                 {"host_reason", utf8(r.file->host_reason)}};
  if (r.printer) {
    Json p = {{"reason", utf8(r.printer->reason)}};
    if (r.printer->exit_status) p["exit_status"] = *r.printer->exit_status;
    o["printer"] = std::move(p);
  }
  if (r.image) o["image"] = image_json(*r.image);
  if (r.pulses) o["pulses"] = pulses_json(*r.pulses);
  o["waits"] = {{"counts", r.wait_counts}, {"seconds", finite(r.wait_seconds)}};
  o["wall_seconds"] = finite(r.wall_seconds);
  // Written even when empty, as [], unlike the optional members around it.
  Json diagnoses = Json::array();
  for (const Diagnosis& d : r.diagnoses) diagnoses.push_back(diagnosis_json(d));
  o["diagnoses"] = std::move(diagnoses);
  if (!r.pass.empty()) o["pass"] = utf8(r.pass);
  if (!r.timing.empty()) o["timing"] = utf8(r.timing);
  if (!r.layout.empty()) o["layout"] = utf8(r.layout);
  if (r.unstable) o["unstable"] = unstable_json(*r.unstable);
  // A catalogue that is present but empty gives "dat_matches": [], which a reader can tell from a
  // missing key.
  if (r.catalogue) {
    Json matches = Json::array();
    for (const CatalogueMatch& m : *r.catalogue)
      matches.push_back({{"dat", utf8(m.dat)},
                         {"line", m.line},
                         {"set", utf8(m.set)},
                         {"rom", utf8(m.rom)},
                         {"how", utf8(m.how)},
                         {"sha1_checked", m.sha1_checked}});
    o["dat_matches"] = std::move(matches);
  }
}

}  // namespace eprom
