/*
 * Turns the text of the --chip option into a ChipOptions and answers what the finished options say
 * about an address. parse_chip_options looks up the part type first, because the settings after it
 * are checked against that part's size, then hands each comma-separated item to parse_setting,
 * which picks a parser by key. The first failure ends the parse with a message for the user, and
 * the half-filled options are dropped. Settings take effect from left to right: where pulse rules
 * overlap, needed_at lets the later one win, while flaky_bits_at joins the bits of all that cover
 * the address.
 */
#include "sim/chip_options.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cstdio>

#include "platform/hex_text.h"

namespace eprom {

namespace {

struct PartType {
  std::string_view name;
  uint32_t size;
  bool pin27_is_a14;
};

// Each size must be a power of two, as parse_stuck counts the address lines from it. Where types
// share a size, part_type_of_size returns the one listed first, so 0x2000 gives "2764".
constexpr std::array<PartType, 7> kParts = {{
    {"2764", 0x2000, false},
    {"2764A", 0x2000, false},
    {"27128", 0x4000, false},
    {"27128A", 0x4000, false},
    {"27256", 0x8000, true},
    {"27256A", 0x8000, true},
    {"27512", 0x10000, true},
}};

std::string upper(std::string_view s) {
  std::string out(s);
  // toupper is undefined for negative values other than EOF, hence the cast to unsigned char.
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// Decimal, or hex after "0x"; nothing else, and nothing above 0xFFFFFFFF.
std::optional<uint32_t> parse_number(std::string_view s) {
  unsigned base = 10;
  // A bare "0x" is too short to pass as hex, stays decimal and is refused at the 'x'.
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    s.remove_prefix(2);
  }
  // Without this, empty text would come out of the loop as 0.
  if (s.empty()) return std::nullopt;
  uint64_t value = 0;
  for (const char c : s) {
    unsigned digit = 0;
    if (c >= '0' && c <= '9')
      digit = static_cast<unsigned>(c - '0');
    else if (base == 16 && c >= 'a' && c <= 'f')
      digit = static_cast<unsigned>(c - 'a' + 10);
    else if (base == 16 && c >= 'A' && c <= 'F')
      digit = static_cast<unsigned>(c - 'A' + 10);
    else
      return std::nullopt;
    value = value * base + digit;
    // Tested after every digit, so value is at most 0xFFFFFFFF when the next one is added and the
    // 64-bit sum cannot wrap.
    if (value > 0xFFFFFFFFu) return std::nullopt;
  }
  return static_cast<uint32_t>(value);
}

Result<void> parse_range(std::string_view s, const ChipOptions& chip, ChipOptions::CellRule& rule) {
  // Without a dash the whole text is the first address and the last is the same one. Only the
  // first dash splits, so "1-2-3" fails on "2-3".
  const std::size_t dash = s.find('-');
  const auto first = parse_number(s.substr(0, dash));
  const auto last = dash == std::string_view::npos ? first : parse_number(s.substr(dash + 1));
  if (!first || !last) {
    return Failure{"--chip: \"" + std::string(s) + "\" is not an address or ADDR-ADDR"};
  }
  if (*first > *last) {
    return Failure{"--chip: " + std::string(s) + " is reversed (write the lower address first: " +
                   hex_number(*last, 4) + "-" + hex_number(*first, 4) + ")"};
  }
  // The order is known by now, so testing the last address covers both. The range includes its
  // end: on a 2764, 0x1FFF passes and 0x2000 does not.
  if (*last >= chip.size) {
    return Failure{"--chip: " + std::string(s) + " is outside the " + chip.name + " (0x0000-" +
                   hex_number(chip.size - 1, 4) + ")"};
  }
  // Set only after every check has passed; rule.needed is left to the caller.
  rule.first = *first;
  rule.last = *last;
  return {};
}

Result<void> parse_counts(std::string_view s, uint32_t& counts) {
  const auto value = parse_number(s);
  // Zero is refused along with text that is no number, and counts then keeps its value.
  if (!value || *value == 0) {
    return Failure{"--chip: \"" + std::string(s) + "\" is not a pulse time of 1 count or more"};
  }
  counts = *value;
  return {};
}

// D0-D7 or A0 up to the part's highest address line, then ":0" or ":1".
Result<void> parse_stuck(std::string_view s, ChipOptions& chip) {
  const std::size_t colon = s.find(':');
  const std::string_view line = s.substr(0, colon);
  const std::string_view level = colon == std::string_view::npos ? "" : s.substr(colon + 1);
  // For a power of two the trailing zeros are the number of address lines: 0x2000 gives 13, so A0
  // to A12.
  const int address_lines = std::countr_zero(chip.size);
  const char kind =
      line.empty() ? '\0' : static_cast<char>(std::toupper(static_cast<unsigned char>(line[0])));
  // One or two digits after the letter, so stoi can neither throw nor overflow. Anything else
  // becomes -1, which the range test below refuses.
  const bool digits_only =
      line.size() >= 2 && line.size() <= 3 &&
      std::all_of(line.begin() + 1, line.end(), [](char c) { return c >= '0' && c <= '9'; });
  const int number = digits_only ? std::stoi(std::string(line.substr(1))) : -1;
  // An unknown letter has 0 lines, so no number passes for it.
  const int lines = kind == 'D' ? 8 : kind == 'A' ? address_lines : 0;
  if (number < 0 || number >= lines || (level != "0" && level != "1")) {
    return Failure{"--chip: stuck takes D0-D7 or A0-A" + std::to_string(address_lines - 1) +
                   " of the " + chip.name + ", a colon and 0 or 1, not \"" + std::string(s) + "\""};
  }
  // A line has one bit in a low mask and one in a high mask. Setting one clears the other, so the
  // last setting for a line wins: D3:1 puts 0x08 in data_high and takes it out of data_low.
  const bool high = level == "1";
  if (kind == 'D') {
    const auto bit = static_cast<uint8_t>(1u << number);
    chip.data_low = static_cast<uint8_t>(high ? chip.data_low & ~bit : chip.data_low | bit);
    chip.data_high = static_cast<uint8_t>(high ? chip.data_high | bit : chip.data_high & ~bit);
  } else {
    const uint32_t bit = 1u << number;
    chip.address_low = high ? chip.address_low & ~bit : chip.address_low | bit;
    chip.address_high = high ? chip.address_high | bit : chip.address_high & ~bit;
  }
  return {};
}

// ADDR[-ADDR], then ":BITS", a mask of 1 to 0xFF; all eight bits without it.
Result<void> parse_flaky(std::string_view s, ChipOptions& chip) {
  const std::size_t colon = s.find(':');
  // A CellRule serves only to carry the two addresses out of parse_range.
  ChipOptions::CellRule range;
  if (Result<void> r = parse_range(s.substr(0, colon), chip, range); !r) return r;
  ChipOptions::FlakyRule rule{range.first, range.last, 0xFF};
  if (colon != std::string_view::npos) {
    // A colon with nothing after it fails here, as parse_number gives no value for empty text.
    const auto bits = parse_number(s.substr(colon + 1));
    if (!bits || *bits == 0 || *bits > 0xFF) {
      return Failure{
          "--chip: flaky takes ADDR[-ADDR][:BITS], BITS a mask from 0x01 to 0xFF, not \"" +
          std::string(s) + "\""};
    }
    rule.bits = static_cast<uint8_t>(*bits);
  }
  chip.flaky.push_back(rule);
  return {};
}

Result<void> parse_setting(std::string_view item, ChipOptions& chip) {
  // An item without '=' has an empty value, which no key accepts, so it reaches the failure at the
  // end. Keys must be in lower case, while the part type may be in either.
  const std::size_t eq = item.find('=');
  const std::string_view key = item.substr(0, eq);
  const std::string_view value = eq == std::string_view::npos ? "" : item.substr(eq + 1);
  if (key == "pulse" && !value.empty()) return parse_counts(value, chip.pulse_needed);
  if (key == "dead" && !value.empty()) {
    // Only the range is filled in; needed stays as a new CellRule has it, whereas slow sets it.
    ChipOptions::CellRule rule;
    if (Result<void> r = parse_range(value, chip, rule); !r) return r;
    chip.rules.push_back(rule);
    return {};
  }
  if (key == "slow" && !value.empty()) {
    const std::size_t colon = value.find(':');
    if (colon == std::string_view::npos) {
      return Failure{"--chip: slow takes ADDR[-ADDR]:COUNTS, not \"" + std::string(value) + "\""};
    }
    ChipOptions::CellRule rule;
    uint32_t counts = 0;
    if (Result<void> r = parse_range(value.substr(0, colon), chip, rule); !r) return r;
    // Both halves are parsed before the rule is added, so a bad count leaves no rule behind.
    if (Result<void> r = parse_counts(value.substr(colon + 1), counts); !r) return r;
    rule.needed = counts;
    chip.rules.push_back(rule);
    return {};
  }
  if (key == "stuck" && !value.empty()) return parse_stuck(value, chip);
  if (key == "flaky" && !value.empty()) return parse_flaky(value, chip);
  if (key == "seed" && !value.empty()) {
    chip.seed = parse_number(value);
    // The test is for a value being there, so a seed of 0 is accepted.
    if (!chip.seed) {
      return Failure{"--chip: seed takes a number from 0 to 4294967295, not \"" +
                     std::string(value) + "\""};
    }
    return {};
  }
  return Failure{"--chip: unknown setting \"" + std::string(item) +
                 "\" (pulse=COUNTS, slow=ADDR[-ADDR]:COUNTS, dead=ADDR[-ADDR], stuck=LINE:LEVEL, " +
                 "flaky=ADDR[-ADDR][:BITS], seed=N)"};
}

}  // namespace

std::optional<uint32_t> ChipOptions::needed_at(uint32_t address) const {
  // Searched from the back, so the latest rule covering the address decides. After
  // slow=0-0xFF:50,dead=0x10, address 0x10 follows the dead rule, 0x11 needs 50 and 0x100 falls
  // back to pulse_needed.
  for (auto it = rules.rbegin(); it != rules.rend(); ++it)
    if (address >= it->first && address <= it->last) return it->needed;
  return pulse_needed;
}

uint8_t ChipOptions::flaky_bits_at(uint32_t address) const {
  // Overlapping rules add up: masks 0x01 and 0x80 on one address give 0x81, and an address no rule
  // covers gives 0.
  uint8_t bits = 0;
  for (const FlakyRule& rule : flaky)
    if (address >= rule.first && address <= rule.last)
      bits = static_cast<uint8_t>(bits | rule.bits);
  return bits;
}

std::string_view part_type_of_size(std::size_t size) {
  for (const PartType& p : kParts)
    if (p.size == size) return p.name;
  return {};
}

Result<ChipOptions> parse_chip_options(std::string_view text) {
  const std::size_t comma = text.find(',');
  const std::string type = upper(text.substr(0, comma));
  const PartType* part = nullptr;
  for (const PartType& p : kParts)
    if (p.name == type) part = &p;
  if (part == nullptr) {
    return Failure{"--chip takes 2764, 2764A, 27128, 27128A, 27256, 27256A or 27512, not \"" +
                   std::string(text.substr(0, comma)) + "\""};
  }
  ChipOptions chip;
  chip.name = std::string(part->name);
  chip.size = part->size;
  chip.pin27_is_a14 = part->pin27_is_a14;
  std::string_view rest = comma == std::string_view::npos ? "" : text.substr(comma + 1);
  // comma does not change in the loop; it only tells whether settings follow at all, and the break
  // after the last item ends it. "2764," leaves one empty item, which parse_setting refuses.
  while (comma != std::string_view::npos) {
    const std::size_t next = rest.find(',');
    if (Result<void> r = parse_setting(rest.substr(0, next), chip); !r) return Failure{r.error()};
    if (next == std::string_view::npos) break;
    rest.remove_prefix(next + 1);
  }
  return chip;
}

}  // namespace eprom
