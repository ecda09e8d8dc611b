#include "record/cell_diagnosis.h"

#include <bit>
#include <cstddef>
#include <string>

namespace eprom {

namespace {

constexpr uint8_t kBlank = 0xFF;
constexpr uint32_t kLeastEvidence = 2;

std::string line_name(char prefix, int bit) { return prefix + std::to_string(bit); }

// A line is named only on evidence a plain mismatch does not give: the cells read exactly as
// that line held at one level makes them read, no other line or level makes them read so, and
// at least kLeastEvidence of the differing cells read a byte other than 0xFF. (An erased byte
// is what a cell never programmed gives, whatever the lines do; and one cell can agree with
// some line by chance, a sparse image with many.)
template <class AddressAt>
std::vector<Diagnosis> diagnose(const CellsCompared& cells, AddressAt address_at) {
  const std::span<const uint8_t> values = cells.values;
  const auto wanted_at = [&](uint32_t a) -> uint8_t {
    if (cells.against_blank) return kBlank;
    return a < cells.wanted.size() ? cells.wanted[a] : kBlank;
  };
  uint8_t differing_bits = 0;
  uint32_t lacking_ones = 0;
  uint32_t evidence = 0;  // differing cells that read other than 0xFF
  bool all_blank = true;
  uint8_t ones_seen = 0, zeros_seen = 0;  // bits the part gave as 1, and as 0, anywhere
  for (std::size_t i = 0; i < values.size(); ++i) {
    const uint8_t part = values[i];
    const uint8_t wanted = wanted_at(address_at(i));
    differing_bits |= static_cast<uint8_t>(part ^ wanted);
    if ((wanted & ~part) != 0) ++lacking_ones;
    if (part != wanted && part != kBlank) ++evidence;
    if (part != kBlank) all_blank = false;
    ones_seen |= part;
    zeros_seen |= static_cast<uint8_t>(~part);
  }
  std::vector<Diagnosis> found;
  std::vector<Diagnosis> lines;  // each line and level the reads agree with
  if (std::popcount(differing_bits) == 1) {
    // Every differing cell differs in this bit alone, and the part gives it at one level
    // everywhere: the cells that differ are those where the buffer has the other.
    const int bit = std::countr_zero(differing_bits);
    Diagnosis d{DiagnosisKind::kDataLine, line_name('D', bit), std::nullopt, cells.mismatches};
    if ((ones_seen & differing_bits) == 0) d.held_at = 0;
    if ((zeros_seen & differing_bits) == 0) d.held_at = 1;
    if (d.held_at) lines.push_back(d);
  }
  if (!cells.against_blank) {
    const int address_lines = std::countr_zero(cells.part_size);
    for (int bit = 0; bit < address_lines && lines.size() < 2; ++bit) {
      for (const int level : {0, 1}) {
        const uint32_t mask = 1u << bit;
        bool holds = true;
        for (std::size_t i = 0; i < values.size() && holds; ++i) {
          const uint32_t a = address_at(i);
          const uint32_t seen_at = level != 0 ? (a | mask) : (a & ~mask);
          holds = seen_at < cells.range && values[i] == wanted_at(seen_at);
        }
        if (holds)
          lines.push_back(
              {DiagnosisKind::kAddressLine, line_name('A', bit), level, cells.mismatches});
      }
    }
  }
  const bool named = lines.size() == 1 && evidence >= kLeastEvidence;
  if (named) found.push_back(lines.front());
  if (!cells.against_blank && all_blank)
    found.push_back(
        {DiagnosisKind::kBlank, "", std::nullopt, static_cast<uint32_t>(values.size())});
  if (!named && !all_blank && lacking_ones > 0)
    found.push_back({DiagnosisKind::kNeedsErasing, "", std::nullopt, lacking_ones});
  return found;
}

}  // namespace

std::vector<Diagnosis> diagnose_mismatched_cells(const CellsCompared& cells) {
  if (cells.addresses.empty())
    return diagnose(cells, [](std::size_t i) { return static_cast<uint32_t>(i); });
  const std::span<const uint16_t> addresses = cells.addresses;
  return diagnose(cells, [addresses](std::size_t i) -> uint32_t { return addresses[i]; });
}

}  // namespace eprom
