/*
 * Plans programming by comparing image and part cell by cell: counts cells that need erasing,
 * marks the cells to pulse in one map, unmarks what the part holds already, then gathers the
 * marked cells into runs. The part is indexed without a length check, so it must hold at least as
 * many bytes as the image.
 */
#include "commands/program_plan.h"

namespace eprom {

ProgramPlan plan_programming(const Image& image, const std::vector<uint8_t>& part, bool all) {
  ProgramPlan plan;
  const uint32_t size = static_cast<uint32_t>(image.bytes.size());
  uint8_t bits_seen = 0;
  bool one_bit_each = true;
  for (uint32_t a = 0; a < size; ++a) {
    // Image 0xF0 over part 0x3C gives 0xC0: two bits that would have to rise from 0 to 1.
    const auto missing = static_cast<uint8_t>(image.bytes[a] & ~part[a]);
    if (!image.present[a] || missing == 0) continue;
    if (plan.needs_erasing++ == 0) plan.first_to_erase = a;
    bits_seen |= missing;
    one_bit_each = one_bit_each && (missing & (missing - 1)) == 0;
  }
  // Cells missing 0x08 and 0x10 each need one bit, but together give 0x18, so no single bit is
  // named.
  if (plan.needs_erasing != 0 && one_bit_each && (bits_seen & (bits_seen - 1)) == 0)
    for (int bit = 0; bit < 8; ++bit)
      if (bits_seen == (1u << bit)) plan.erase_bit = bit;
  // Which cells to pulse: every one with data, less the long runs the part holds already, and
  // less any run left with nothing in it to change.
  std::vector<bool> pulse(size, false);
  for (uint32_t a = 0; a < size; ++a) pulse[a] = image.present[a];
  const auto held = [&](uint32_t a) { return image.present[a] && image.bytes[a] == part[a]; };
  if (!all) {
    for (uint32_t a = 0; a < size;) {
      uint32_t b = a;
      while (b < size && held(b)) ++b;
      if (b - a >= kShortestSkippedRun)
        for (uint32_t i = a; i < b; ++i) pulse[i] = false;
      // At a cell not held, b equals a; without the extra step the loop would never end.
      a = b == a ? a + 1 : b;
    }
  }
  for (uint32_t a = 0; a < size;) {
    if (!pulse[a]) {
      ++a;
      continue;
    }
    uint32_t b = a;
    bool changes = false;
    // A short held run between cells without data has nothing to change and is dropped here.
    for (; b < size && pulse[b]; ++b) changes = changes || !held(b);
    if (changes || all) {
      plan.runs.push_back({a, b - a});
      plan.pulsed_bytes += b - a;
    } else {
      for (uint32_t i = a; i < b; ++i) pulse[i] = false;
    }
    a = b;
  }
  for (uint32_t a = 0; a < size; ++a)
    if (image.present[a] && !pulse[a]) ++plan.held;
  return plan;
}

}  // namespace eprom
