#include "commands/verdict.h"

#include <cstdio>
#include <initializer_list>
#include <string_view>

#include "platform/hex_text.h"

namespace eprom {

std::string duration(double seconds) {
  char text[48];
  if (seconds < 60)
    std::snprintf(text, sizeof text, "%.2f s", seconds);
  else
    std::snprintf(text, sizeof text, "%d min %d s", static_cast<int>(seconds) / 60,
                  static_cast<int>(seconds) % 60);
  return text;
}

std::string range_text(uint32_t start, uint32_t count) {
  if (count == 0) return "no bytes";
  return hex_number(start, 4) + "-" + hex_number(start + count - 1, 4) + ", " +
         std::to_string(count) + (count == 1 ? " byte" : " bytes");
}

void add_pulses(PulseSummary& total, const PulseSummary& more) {
  for (std::size_t n = 0; n < total.bytes.size(); ++n) total.bytes[n] += more.bytes[n];
  total.failed += more.failed;
  total.counts += more.counts;
  total.seconds += more.seconds;
}

std::string pulse_text(const PulseSummary& pulses) {
  std::string text;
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

std::vector<std::string> diagnosis_text(const JobRecord& record) {
  std::vector<std::string> out;
  out.reserve(record.diagnoses.size());
  for (const Diagnosis& d : record.diagnoses) {
    const std::string cells = std::to_string(d.count) + (d.count == 1 ? " cell" : " cells");
    const std::string held = d.held_at ? " held at " + std::to_string(*d.held_at) : "";
    switch (d.kind) {
      case DiagnosisKind::kNeedsErasing:
        out.push_back(joined({"needs erasing: ", cells, " need a bit turned from 0 to 1"}));
        break;
      case DiagnosisKind::kDataLine:
        out.push_back(
            joined({"all in data bit ", d.line, held, " (", cells, "): check that contact"}));
        break;
      case DiagnosisKind::kAddressLine:
        out.push_back(joined({"the part reads as the image would with address line ", d.line, held,
                              " (", cells, "): check that line and its contact"}));
        break;
      case DiagnosisKind::kBlank: out.emplace_back("the part reads all 0xFF: blank"); break;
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
  std::string text = std::to_string(count) + (count == 1 ? " cell differs" : " cells differ");
  if (count > 0) text += ", first " + cell(outcome.first);
  if (count > 1) text += ", last " + cell(outcome.last);
  return text;
}

}  // namespace eprom
