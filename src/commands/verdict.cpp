#include "commands/verdict.h"

#include <cstdio>
#include <initializer_list>
#include <string_view>

namespace eprom {

std::string hex_address(uint32_t address) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%04X", address);
  return text;
}

std::string hex_byte(uint8_t value) {
  char text[4];
  std::snprintf(text, sizeof text, "%02X", value);
  return text;
}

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
  return hex_address(start) + "-" + hex_address(start + count - 1) + ", " + std::to_string(count) +
         (count == 1 ? " byte" : " bytes");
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

std::string mismatch_text(const Mismatches& mismatch, const char* expected_name) {
  std::string text =
      std::to_string(mismatch.count) + (mismatch.count == 1 ? " cell differs" : " cells differ");
  auto cell = [&](const MismatchCell& c) {
    return hex_address(c.address) + " (part " + hex_byte(c.part) + ", " + expected_name + " " +
           hex_byte(c.buffer) + ")";
  };
  if (!mismatch.first.empty()) {
    text += ", first " + cell(mismatch.first.front());
    if (mismatch.count > 1 && mismatch.first.size() == mismatch.count)
      text += ", last " + cell(mismatch.first.back());
  }
  return text;
}

}  // namespace eprom
