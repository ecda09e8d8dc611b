// The lines compare tells.

#include <string>
#include <vector>

#include "archive/image_compare.h"
#include "commands/verdict.h"
#include "platform/counted.h"
#include "platform/hex_text.h"

namespace eprom {

namespace {

// The first pair stands alone and the rest share one parenthesis, opened at i == 1 and closed
// after the loop. Pairs {0, 1} and {2, 3} with prefix 'D' give "D0 and D1 (or D2 and D3: these
// images cannot tell them apart)". No pairs give empty text.
std::string lines_text(const std::vector<std::array<int, 2>>& pairs, char prefix) {
  std::string text;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    if (i == 1) text += " (or ";
    if (i > 1) text += ", or ";
    text += prefix + std::to_string(pairs[i][0]) + " and " + prefix + std::to_string(pairs[i][1]);
  }
  if (pairs.size() > 1) text += ": these images cannot tell them apart)";
  return text;
}

// Only a count of 2 speaks of halves; any other count is worded as quarters, so part 2 of 4 is the
// "third quarter".
std::string part_text(uint32_t part, uint32_t parts) {
  static constexpr const char* kQuarters[] = {"first quarter", "second quarter", "third quarter",
                                              "fourth quarter"};
  if (parts == 2) return part == 0 ? "lower half" : "upper half";
  // The mask keeps the index inside the four names whatever `part` holds.
  return kQuarters[part & 3];
}

std::string cell_text(const CellDifference& d, const std::string& name_a,
                      const std::string& name_b) {
  return hex_number(d.address, 4) + " (" + name_a + " " + hex_digits(d.a, 2) + ", " + name_b + " " +
         hex_digits(d.b, 2) + ")";
}

std::string count_text(uint64_t n, const char* one, const char* many) {
  return counted(n, one, many);
}

// Adds the headline, then the first and last differing cells, the data bits and the diagnoses, in
// that order. The headline says either that the sizes are unrelated or just that the contents
// differ.
void tell_difference_lines(const Comparison& c, const std::string& name_a,
                           const std::string& name_b, std::vector<std::string>& lines) {
  std::string head;
  if (c.size_a != c.size_b)
    head = name_a + " (" + std::to_string(c.size_a) + " bytes) and " + name_b + " (" +
           std::to_string(c.size_b) + " bytes) differ in size and are no half, quarter, " +
           "repeat or byte lane of one another; ";
  else
    head = name_b + " differs from " + name_a + ": ";
  // Images of unequal size can agree over all the bytes compared. There is then no cell or bit to
  // tell, so the headline is the only line.
  if (c.differing == 0) {
    lines.push_back(head + "the first " + std::to_string(c.compared) + " bytes are the same");
    return;
  }
  lines.push_back(head + count_text(c.differing, "cell", "cells") + " of " +
                  (c.size_a != c.size_b ? "the first " : "") + std::to_string(c.compared) +
                  " differ");
  std::string where = "first " + cell_text(c.first, name_a, name_b);
  // With one differing cell the last is the first again, so it is told once.
  if (c.differing > 1) where += ", last " + cell_text(c.last, name_a, name_b);
  lines.push_back(where);
  // One cell can count under several bits: 00 against 03 differs in both D0 and D1. The counts may
  // therefore add up to more than the number of differing cells.
  std::string bits = "bits that differ: ";
  bool any = false;
  for (int bit = 0; bit < 8; ++bit) {
    if (c.bit_counts[bit] == 0) continue;
    // The comma hangs on `any`, not on the bit number, because the first bit listed need not be
    // D0.
    bits += std::string(any ? ", " : "") + "D" + std::to_string(bit) + " in " +
            count_text(c.bit_counts[bit], "cell", "cells");
    any = true;
  }
  lines.push_back(bits);
  // diagnosis_text takes a whole job record, so one is made here with only its diagnoses filled
  // in.
  JobRecord record;
  record.diagnoses = c.diagnoses;
  for (const std::string& d : diagnosis_text(record)) lines.push_back(d);
}

}  // namespace

// Each relation but kDiffer gives a single line. Relations between images of one size are told as
// b against a; those between a part and a whole are told as small against large, whichever was
// named first.
std::vector<std::string> comparison_lines(const Comparison& c, const std::string& name_a,
                                          const std::string& name_b) {
  const std::string& small = c.b_is_smaller ? name_b : name_a;
  const std::string& large = c.b_is_smaller ? name_a : name_b;
  std::vector<std::string> lines;
  switch (c.relation) {
    case Relation::kIdentical:
      lines.push_back(name_a + " and " + name_b + " are identical: " + std::to_string(c.size_a) +
                      " bytes, CRC-32 " + hex_digits(c.crc, 8));
      break;
    case Relation::kByteSwapped:
      lines.push_back(name_b + " is " + name_a +
                      " byte-swapped: each pair of bytes the other way round");
      break;
    case Relation::kInverted:
      lines.push_back(name_b + " is " + name_a + " inverted: every bit the other way");
      break;
    case Relation::kDataLinesSwapped:
      lines.push_back(name_b + " is " + name_a + " with " + lines_text(c.lines, 'D') +
                      " swapped: check the wiring of those data lines");
      break;
    case Relation::kAddressLinesSwapped:
      lines.push_back(name_b + " is " + name_a + " with " + lines_text(c.lines, 'A') +
                      " swapped: check the wiring of those address lines");
      break;
    case Relation::kPartOf: {
      const uint64_t size = std::min(c.size_a, c.size_b);
      // Parts are of equal size, so the offset is the size times the part's number. Part 2 with a
      // size of 8192 starts at 16384 (hex 4000) and ends at 24575 (hex 5FFF); the end shown is
      // inclusive, hence the - 1 below.
      const auto from = static_cast<uint32_t>(size * c.part);
      lines.push_back(small + " is the " + part_text(c.part, c.parts) + " of " + large + " (" +
                      hex_number(from, 4) + "-" +
                      hex_number(static_cast<uint32_t>(from + size - 1), 4) + ")");
      break;
    }
    case Relation::kRepeatOf:
      // Here `parts` is the number of repeats, not a division into halves or quarters.
      lines.push_back(large + " is " + small + " repeated " + std::to_string(c.parts) +
                      " times: a smaller part read as a larger type");
      break;
    case Relation::kBytesOf:
      // Here `part` is a byte lane: 0 for the even addresses, anything else for the odd ones.
      lines.push_back(small + " is the " + (c.part == 0 ? "even" : "odd") + " bytes of " + large +
                      " (one part of a 16-bit pair)");
      break;
    case Relation::kDiffer: tell_difference_lines(c, name_a, name_b, lines); break;
  }
  return lines;
}

}  // namespace eprom
