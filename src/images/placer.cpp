/*
 * Checks each record's data and copies it into the image. put tests the 32-bit limit, then the
 * part's range, then clashes with earlier data, and writes only when all three pass, so a refused
 * record changes nothing. Each accepted record is logged, and line_of searches that log to name
 * the earlier line in a clash.
 */
#include "images/placer.h"

#include <algorithm>
#include <cstring>

#include "images/text_reader.h"
#include "platform/hex_text.h"

namespace eprom {

Placer::Placer(Image& image, const std::string& name, const ImageReadRules& rules)
    : image_(image), name_(name), rules_(rules) {}

std::size_t Placer::line_of(uint32_t a) const {
  // The latest record over the cell: a repeat of the same value takes the cell as its own.
  for (auto it = placed_.rbegin(); it != placed_.rend(); ++it)
    if (a >= it->at && a - it->at < it->n) return it->line;
  return 0;
}

void Placer::put(std::size_t line, uint64_t address, const uint8_t* data, std::size_t n) {
  // Without this, `address + n - 1` would wrap for an empty record at address 0.
  if (n == 0) return;
  const uint64_t last = address + n - 1;
  if (last > 0xFFFFFFFF)
    refuse_line(name_, line,
                "the record's data runs past 0xFFFFFFFF, the highest address a file can name");
  // With offset 0x8000 and capacity 0x2000, file addresses 0x8000 to 0x9FFF are accepted, and
  // 0x8010 lands in cell 0x10.
  const uint64_t low = rules_.offset;
  const uint64_t high = low + rules_.capacity;  // one past the part's last cell
  if (address < low || last >= high) {
    std::string where =
        "data at " +
        hex_number(static_cast<uint32_t>(address < low ? address : std::max(address, high)), 4);
    if (rules_.offset != 0) where += " (--offset " + hex_number(rules_.offset, 4) + ")";
    refuse_line(name_, line,
                where + " lies outside the " + rules_.part_name + " (0x0000-" +
                    hex_number(rules_.capacity - 1, 4) + ")");
  }
  const auto at = static_cast<uint32_t>(address - low);
  // A given cell must be marked with exactly 1: memchr looks for that value, and the loop runs
  // only if it finds one.
  const uint8_t* given = image_.present.data() + at;
  const uint8_t* held = image_.bytes.data() + at;
  // Most records fall on cells no other record gave: one search shows it.
  const bool overlaps = std::memchr(given, 1, n) != nullptr;
  for (std::size_t i = 0; overlaps && i < n; ++i)
    if (given[i] != 0 && held[i] != data[i]) {
      const uint32_t a = at + static_cast<uint32_t>(i);
      refuse_line(name_, line,
                  "a second value for " + hex_number(a, 4) + " (line " +
                      std::to_string(line_of(a)) + " gave another)");
    }
  std::copy_n(data, n, image_.bytes.begin() + at);
  image_.give(at, static_cast<uint32_t>(n));
  placed_.push_back({at, static_cast<uint32_t>(n), line});
}

}  // namespace eprom
