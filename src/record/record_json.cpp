#include "record/record_json.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "platform/hex_text.h"

namespace eprom {

namespace {

// Length of the UTF-8 sequence starting at s[i], or 0 when it is not a valid one.
std::size_t utf8_length(std::string_view s, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char b = byte(i);
  std::size_t n = 0;
  uint32_t cp = 0;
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
  if (i + n > s.size()) return 0;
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

void add_escape(std::string& out, unsigned code) {
  char text[8];
  std::snprintf(text, sizeof text, "\\u%04x", code);
  out += text;
}

std::string number(double value) {
  if (!std::isfinite(value)) return "0";
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

std::string hex(uint32_t value, int digits) { return json_string(hex_digits(value, digits)); }

// Builds an object field by field, commas between.
class Object {
 public:
  Object& raw(std::string_view name, const std::string& value) {
    out_ += first_ ? "{" : ",";
    first_ = false;
    out_ += json_string(name);
    out_ += ':';
    out_ += value;
    return *this;
  }
  Object& text(std::string_view name, std::string_view value) {
    return raw(name, json_string(value));
  }
  Object& count(std::string_view name, uint64_t value) { return raw(name, std::to_string(value)); }
  Object& real(std::string_view name, double value) { return raw(name, number(value)); }
  Object& flag(std::string_view name, bool value) { return raw(name, value ? "true" : "false"); }
  std::string done() {
    if (first_) out_ += "{";
    out_ += "}";
    return std::move(out_);
  }

 private:
  std::string out_;
  bool first_ = true;
};

template <typename Items, typename Each>
std::string array(const Items& items, Each each) {
  std::string out = "[";
  bool first = true;
  for (const auto& item : items) {
    if (!first) out += ',';
    first = false;
    out += each(item);
  }
  return out + "]";
}

std::string mismatch_json(const Mismatches& m) {
  return Object()
      .count("count", m.count)
      .flag("went_on", m.went_on)
      .raw("first", array(m.first,
                          [](const MismatchCell& c) {
                            return Object()
                                .count("address", c.address)
                                .count("part", c.part)
                                .count("buffer", c.buffer)
                                .done();
                          }))
      .done();
}

std::string pulses_json(const PulseSummary& p) {
  std::string bytes = "[";
  for (std::size_t n = 1; n < p.bytes.size(); ++n) {
    if (n > 1) bytes += ',';
    bytes += std::to_string(p.bytes[n]);
  }
  bytes += "]";
  return Object()
      .raw("bytes", bytes)
      .count("failed", p.failed)
      .count("counts", p.counts)
      .real("seconds", p.seconds)
      .raw("most",
           array(p.most,
                 [](const AddressPulses& a) {
                   return Object().count("address", a.address).count("pulses", a.pulses).done();
                 }))
      .done();
}

std::string diagnosis_json(const Diagnosis& d) {
  Object o;
  o.text("kind", diagnosis_name(d.kind));
  if (!d.line.empty()) o.text("line", d.line);
  if (d.held_at) o.count("held_at", static_cast<uint64_t>(*d.held_at));
  o.count("count", d.count);
  return o.done();
}

}  // namespace

std::string json_string(std::string_view text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b == '"' || b == '\\') {
      out += '\\';
      out += static_cast<char>(b);
    } else if (b == '\n') {
      out += "\\n";
    } else if (b == '\r') {
      out += "\\r";
    } else if (b == '\t') {
      out += "\\t";
    } else if (const std::size_t n = b >= 0x80 ? utf8_length(text, i) : 0; n > 0) {
      out.append(text.substr(i, n));
      i += n;
      continue;
    } else if (b < 0x20 || b >= 0x7F) {
      // Control characters, and bytes that are no UTF-8, taken as Latin-1.
      add_escape(out, b);
    } else {
      out += static_cast<char>(b);
    }
    ++i;
  }
  return out + "\"";
}

std::string iso8601_utc(std::chrono::system_clock::time_point when) {
  using namespace std::chrono;
  const auto ms = duration_cast<milliseconds>(when.time_since_epoch()).count();
  const auto seconds = static_cast<std::time_t>(ms >= 0 ? ms / 1000 : (ms - 999) / 1000);
  const auto millis = static_cast<int>(ms - static_cast<long long>(seconds) * 1000);
  std::tm tm{};
  gmtime_r(&seconds, &tm);
  char text[96];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900,
                tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, millis);
  return text;
}

std::string record_json(const JobRecord& r) {
  Object o;
  o.count("sequence", r.sequence)
      .text("started", iso8601_utc(r.started))
      .text("ended", iso8601_utc(r.ended))
      .text("key", std::string(1, r.key))
      .text("operation", r.operation)
      .text("type", r.type)
      .text("algorithm", r.algorithm)
      .text("card", r.card)
      .count("start", r.start)
      .count("count", r.count)
      .raw("crc32", hex(r.crc32, 8))
      .raw("sum16", hex(r.sum16, 4))
      .text("outcome", outcome_name(r.outcome));
  if (r.mismatch) o.raw("mismatch", mismatch_json(*r.mismatch));
  if (r.failure)
    o.raw("failure", Object()
                         .count("address", r.failure->address)
                         .count("wanted", r.failure->wanted)
                         .count("read_back", r.failure->read_back)
                         .done());
  if (r.file)
    o.raw("file", Object()
                      .count("dos_code", r.file->dos_code)
                      .text("message", r.file->message)
                      .text("host_reason", r.file->host_reason)
                      .done());
  if (r.printer) {
    Object p;
    p.text("reason", r.printer->reason);
    if (r.printer->exit_status) p.raw("exit_status", std::to_string(*r.printer->exit_status));
    o.raw("printer", p.done());
  }
  if (r.pulses) o.raw("pulses", pulses_json(*r.pulses));
  o.raw("waits", Object().count("counts", r.wait_counts).real("seconds", r.wait_seconds).done())
      .real("wall_seconds", r.wall_seconds)
      .raw("diagnoses", array(r.diagnoses, diagnosis_json));
  if (!r.pass.empty()) o.text("pass", r.pass);
  return o.done();
}

}  // namespace eprom
