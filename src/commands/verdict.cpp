/*
 * Words the results of jobs for the person at the program: times, ranges, pulse counts, diagnoses
 * and mismatches, and breaks long lines to a width. The functions share no changing state; each
 * builds its text from its arguments. read_notes() and diagnosis_text() both start from a record's
 * diagnoses, but the first weighs the repeating address lines together against the type's size,
 * while the second gives each diagnosis a line of its own.
 */
#include "commands/verdict.h"

#include <bit>
#include <charconv>
#include <cstdio>
#include <initializer_list>
#include <string_view>

#include "platform/counted.h"
#include "platform/hex_text.h"

namespace eprom {

namespace {

// A real card's count: the Standard pulse of 0x5100 counts is the 50 ms the data sheets ask.
constexpr double kCardSecondsPerCount = 0.050 / 0x5100;

}  // namespace

// From a minute up the fraction is cut off, not rounded: 125.9 gives "2 min 5 s".
std::string duration(double seconds) {
  char text[48];
  if (seconds < 60)
    std::snprintf(text, sizeof text, "%.2f s", seconds);
  else
    std::snprintf(text, sizeof text, "%d min %d s", static_cast<int>(seconds) / 60,
                  static_cast<int>(seconds) % 60);
  return text;
}

// A thousand pulses of 0x5100 counts come to 50 s.
std::string card_time(uint64_t counts) {
  return duration(static_cast<double>(counts) * kCardSecondsPerCount);
}

std::string range_text(uint32_t start, uint32_t count) {
  // Without bytes there is no last address, and start + count - 1 would fall before the start.
  // Otherwise the end is inclusive: 0x100 bytes from 0x0100 end at 0x01FF.
  if (count == 0) return "no bytes";
  return hex_number(start, 4) + "-" + hex_number(start + count - 1, 4) + ", " +
         counted(count, "byte");
}

void add_pulses(PulseSummary& total, const PulseSummary& more) {
  for (std::size_t n = 0; n < total.bytes.size(); ++n) total.bytes[n] += more.bytes[n];
  total.failed += more.failed;
  total.counts += more.counts;
  total.seconds += more.seconds;
}

std::string pulse_text(const PulseSummary& pulses) {
  std::string text;
  // The index is the number of pulses, so slot 0 is left out. 200 bytes in slot 1, 5 in slot 3 and
  // one failure give "bytes 200 at 1 pulse, 5 at 3, 1 failed".
  for (std::size_t n = 1; n < pulses.bytes.size(); ++n) {
    if (pulses.bytes[n] == 0) continue;
    if (!text.empty()) text += ", ";
    text += std::to_string(pulses.bytes[n]) + (n == 1 ? " at 1 pulse" : " at " + std::to_string(n));
  }
  if (pulses.failed != 0)
    text += (text.empty() ? "" : ", ") + std::to_string(pulses.failed) + " failed";
  return text.empty() ? "no bytes pulsed" : "bytes " + text;
}

namespace {

std::string joined(std::initializer_list<std::string_view> parts) {
  std::string text;
  for (std::string_view part : parts) text += part;
  return text;
}

}  // namespace

namespace {

constexpr std::string_view kBlankNote = "blank: an erased part, or no part in the socket";

// 14 for "A14"; -1 for a name that is not an address line's.
int address_line(std::string_view name) {
  int line = -1;
  if (name.size() < 2 || name[0] != 'A') return -1;
  const auto [end, ec] = std::from_chars(name.data() + 1, name.data() + name.size(), line);
  // The number must run to the end of the name, so "A14x" gives -1.
  return ec == std::errc() && end == name.data() + name.size() ? line : -1;
}

std::string size_text(uint32_t bytes) {
  // Only whole kilobytes are shortened: 2048 is "2 KB", 1536 stays in bytes.
  return bytes >= 1024 && bytes % 1024 == 0 ? std::to_string(bytes / 1024) + " KB"
                                            : counted(bytes, "byte");
}

// "as a 2764 would" where a type of the socket has that size.
std::string as_type_of_size(uint32_t bytes) {
  // The first type of that size in the table is named, passing over those whose rom_size is
  // kSizeMc68701.
  for (const EpromType& t : kEpromTypes)
    if (t.size == bytes && t.rom_size != kSizeMc68701) return ", as a " + type_name(t) + " would";
  return "";
}

}  // namespace

std::vector<std::string> read_notes(const JobRecord& record, const EpromType& type) {
  std::vector<std::string> notes;
  uint32_t repeats = 0;  // the address lines the contents repeat across, one bit each
  for (const Diagnosis& d : record.diagnoses) {
    if (d.kind == DiagnosisKind::kBlank) notes.emplace_back(kBlankNote);
    const int line = address_line(d.line);
    // The bounds keep the shift within the 32 bits of the mask and drop the -1 of a name that is
    // no address line.
    if (d.kind == DiagnosisKind::kHalvesEqual && line >= 0 && line < 32) repeats |= 1u << line;
  }
  // The repeats are weighed only when the record covers the whole part from address 0; a blank
  // note already added is still returned.
  if (repeats == 0 || record.start != 0 || record.count != type.size) return notes;
  // The top line repeating is what a smaller part gives, whose pins there are not address pins
  // or not there; the lower lines repeating with it down to one tell its size.
  const int top = std::countr_zero(type.size) - 1;
  // For a 27256 (32768 bytes) top is 14. If A14 and A13 repeat and A12 does not, low ends at 13,
  // and the contents repeat every 1 << 13 bytes, 8 KB.
  if (((repeats >> top) & 1u) != 0) {
    int low = top;
    while (low > 0 && ((repeats >> (low - 1)) & 1u) != 0) --low;
    std::string text = "the upper half repeats the lower: a smaller part than a " +
                       type_name(type) + ", or A" + std::to_string(top) + " not connected";
    if (low < top)
      text += "; the contents repeat every " + size_text(1u << low) + as_type_of_size(1u << low);
    notes.push_back(text);
    // The lines from low up are explained by the smaller part. Any below a gap, such as A5 beside
    // A14 and A13, are kept for the note that follows.
    repeats &= (1u << low) - 1;
  }
  if (repeats != 0) {
    std::string lines;
    for (int bit = 0; bit < 32; ++bit)
      if (((repeats >> bit) & 1u) != 0)
        lines += (lines.empty() ? "A" : ", A") + std::to_string(bit);
    notes.push_back("the contents repeat across " + lines + ": " +
                    (std::has_single_bit(repeats) ? "that line" : "a line") +
                    " stuck or not connected");
  }
  return notes;
}

std::vector<std::string> diagnosis_text(const JobRecord& record) {
  std::vector<std::string> out;
  out.reserve(record.diagnoses.size());
  for (const Diagnosis& d : record.diagnoses) {
    const std::string cells = counted(d.count, "cell");
    // The test is whether a level was recorded, not what it is, so a line held at 0 is still told.
    const std::string held = d.held_at ? " held at " + std::to_string(*d.held_at) : "";
    switch (d.kind) {
      case DiagnosisKind::kNeedsErasing:
        out.push_back(joined({"needs erasing: ", counted(d.count, "cell needs", "cells need"),
                              " a bit turned from 0 to 1"}));
        break;
      case DiagnosisKind::kDataLine:
        out.push_back(
            joined({"all in data bit ", d.line, held, " (", cells, "): check that contact"}));
        break;
      case DiagnosisKind::kAddressLine:
        out.push_back(joined({"the part reads as if ", d.line, " were",
                              held.empty() ? " held" : held, " (", cells, "): check that line"}));
        break;
      case DiagnosisKind::kBlank: out.emplace_back(kBlankNote); break;
      case DiagnosisKind::kHalvesEqual:
        out.push_back(joined(
            {"the contents repeat across ", d.line, ": a smaller part, or that address line"}));
        break;
    }
  }
  return out;
}

std::string mismatch_text(const PassOutcome& outcome, const char* expected_name) {
  const auto cell = [&](const MismatchCell& c) {
    return hex_number(c.address, 4) + " (part " + hex_digits(c.part, 2) + ", " + expected_name +
           " " + hex_digits(c.buffer, 2) + ")";
  };
  const uint32_t count = outcome.mismatches;
  std::string text = counted(count, "cell differs", "cells differ");
  // With no mismatch neither cell is read from the outcome, and with just one the last is left
  // out.
  if (count > 0) text += "\nfirst " + cell(outcome.first);
  if (count > 1) text += ", last " + cell(outcome.last);
  return text;
}

// Breaks a line at spaces, dropping the space at each break; the first piece may have a different
// width from the rest, as when a label stands before it.
std::vector<std::string> fit_line(std::string_view line, std::size_t first_width,
                                  std::size_t rest_width) {
  std::vector<std::string> out;
  std::size_t width = first_width;
  while (line.size() > width) {
    std::size_t cut = std::string_view::npos;  // the space to break at
    // The search runs back from index width, since a space there leaves a piece of exactly that
    // width. The nearest space is the fallback, but one after a comma, semicolon or colon wins if
    // it lies in the second half: at width 16, "cells 3, 5 and 7 moved" breaks after "3,", not
    // after "7".
    for (std::size_t i = width; i > 0; --i) {
      if (line[i] != ' ') continue;
      if (cut == std::string_view::npos) cut = i;
      if (i >= width / 2 && (line[i - 1] == ',' || line[i - 1] == ';' || line[i - 1] == ':')) {
        cut = i;
        break;
      }
      if (i < width / 2) break;
    }
    // A word longer than the width is not split: the break moves to the first space beyond it, and
    // without one the remainder goes out whole, over the width.
    if (cut == std::string_view::npos) cut = line.find(' ', width);
    if (cut == std::string_view::npos) break;
    out.emplace_back(line.substr(0, cut));
    line.remove_prefix(cut + 1);
    width = rest_width;
  }
  out.emplace_back(line);
  return out;
}

}  // namespace eprom
