// How two images relate: each wiring and dumping mistake named, and what differing cells tell
// of the socket's lines as a verify tells it.

#include "archive/image_compare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "archive/archive_fixtures.h"

namespace eprom::testing {
namespace {

// Makes altered copies of one 8 KB image and checks which relation compare_images reports for each
// pair and how comparison_lines words it. The helpers reproduce what a miswired or stuck line does
// to a read: they remap a byte's bits, exchange two address bits or force one. The tests pass both
// images to compare_images, then give the resulting Comparison and two file names to
// comparison_lines. Its first line states the relation; for images that merely differ, the lines
// after it place the cells, name the bits and give the likely cause.
Bytes mapped(const Bytes& a, uint8_t (*f)(uint8_t)) {
  Bytes out = a;
  for (uint8_t& b : out) b = f(b);
  return out;
}

Bytes with_address_lines_swapped(const Bytes& a, int i, int j) {
  Bytes out(a.size());
  for (std::size_t k = 0; k < a.size(); ++k) {
    std::size_t s = k;
    if (((k >> i) & 1) != ((k >> j) & 1)) s ^= (std::size_t{1} << i) | (std::size_t{1} << j);
    out[k] = a[s];
  }
  return out;
}

Bytes with_address_line_held(const Bytes& a, int line, int level) {
  Bytes out(a.size());
  for (std::size_t k = 0; k < a.size(); ++k) {
    const std::size_t mask = std::size_t{1} << line;
    out[k] = a[level != 0 ? (k | mask) : (k & ~mask)];
  }
  return out;
}

// Two digits and the terminating null fill the buffer exactly; a uint8_t never needs a third
// digit.
std::string hex2(uint8_t v) {
  char text[3];
  std::snprintf(text, sizeof text, "%02X", v);
  return text;
}

TEST(Compare, NamesEachRelation) {
  const Bytes a = code_bytes(0x2000, 1);
  const Bytes half(a.begin() + 0x1000, a.end());
  Bytes twice = a;
  twice.insert(twice.end(), a.begin(), a.end());
  twice.insert(twice.end(), twice.begin(), twice.end());
  Bytes odd;
  for (std::size_t i = 1; i < a.size(); i += 2) odd.push_back(a[i]);
  Bytes swapped = a;
  for (std::size_t i = 0; i + 1 < swapped.size(); i += 2) std::swap(swapped[i], swapped[i + 1]);
  const Bytes quarter(a.begin() + 0x800, a.begin() + 0x1000);
  // Each line is only the start of the expected sentence, so the identical row leaves the CRC
  // value open. In the D0 and D7 row, 0x7E keeps the six middle bits and the shifts trade the
  // ends: 0x01 becomes 0x80.
  const struct {
    const char* what;
    Bytes a, b;
    Relation relation;
    const char* line;
  } cases[] = {
      {"identical", a, a, Relation::kIdentical,
       "a.bin and b.bin are identical: 8192 bytes, CRC-32 "},
      {"byte-swapped", a, swapped, Relation::kByteSwapped,
       "b.bin is a.bin byte-swapped: each pair of bytes the other way round"},
      {"inverted", a, mapped(a, [](uint8_t v) { return static_cast<uint8_t>(~v); }),
       Relation::kInverted, "b.bin is a.bin inverted: every bit the other way"},
      {"D0 and D7", a,
       mapped(
           a,
           [](uint8_t v) { return static_cast<uint8_t>((v & 0x7E) | (v >> 7) | ((v & 1) << 7)); }),
       Relation::kDataLinesSwapped,
       "b.bin is a.bin with D0 and D7 swapped: check the wiring of those data lines"},
      {"A11 and A12", a, with_address_lines_swapped(a, 11, 12), Relation::kAddressLinesSwapped,
       "b.bin is a.bin with A11 and A12 swapped: check the wiring of those address lines"},
      {"A0 and A5", a, with_address_lines_swapped(a, 0, 5), Relation::kAddressLinesSwapped,
       "b.bin is a.bin with A0 and A5 swapped: check the wiring of those address lines"},
      {"upper half", a, half, Relation::kPartOf,
       "b.bin is the upper half of a.bin (0x1000-0x1FFF)"},
      {"second quarter", a, quarter, Relation::kPartOf,
       "b.bin is the second quarter of a.bin (0x0800-0x0FFF)"},
      {"a half of b", half, a, Relation::kPartOf,
       "a.bin is the upper half of b.bin (0x1000-0x1FFF)"},
      {"repeat", a, twice, Relation::kRepeatOf,
       "b.bin is a.bin repeated 4 times: a smaller part read as a larger type"},
      {"odd bytes", a, odd, Relation::kBytesOf,
       "b.bin is the odd bytes of a.bin (one part of a 16-bit pair)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Comparison comparison = compare_images(c.a, c.b);
    EXPECT_EQ(comparison.relation, c.relation);
    const std::string line = comparison_lines(comparison, "a.bin", "b.bin").front();
    // A match at position 0 makes this a prefix test.
    EXPECT_EQ(line.rfind(c.line, 0), 0u) << line;
  }
}

// Cells that differ are counted and placed, their bits named, and a line held at one level
// diagnosed as a verify diagnoses it.
TEST(Compare, TellsDifferingCellsAndTheLinesBehindThem) {
  const Bytes a = code_bytes(0x2000, 1);
  Bytes stuck = mapped(a, [](uint8_t v) { return static_cast<uint8_t>(v | 0x08); });
  Bytes two = a;
  // Both cells flip D0 and the second flips D7 as well, which gives the expected counts of 2 and
  // 1.
  two[0x10] ^= 0x01;
  two[0x1FF0] ^= 0x81;
  const struct {
    const char* what;
    Bytes b;
    std::vector<std::string> lines;
  } cases[] = {
      {"two cells",
       two,
       {"b.bin differs from a.bin: 2 cells of 8192 differ",
        "first 0x0010 (a.bin " + hex2(a[0x10]) + ", b.bin " + hex2(two[0x10]) +
            "), last 0x1FF0 (a.bin " + hex2(a[0x1FF0]) + ", b.bin " + hex2(two[0x1FF0]) + ")",
        "bits that differ: D0 in 2 cells, D7 in 1 cell"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::string> lines =
        comparison_lines(compare_images(a, c.b), "a.bin", "b.bin");
    // Lines beyond the expected ones are ignored. The min keeps the end iterator valid when fewer
    // come back, so a short answer fails the comparison below instead of reading past the vector.
    std::vector<std::string> head(lines.begin(),
                                  lines.begin() + std::min(lines.size(), c.lines.size()));
    EXPECT_EQ(head, c.lines);
  }
  // D3 held at 1: every cell with a 0 there differs, in that bit alone.
  std::vector<std::string> lines = comparison_lines(compare_images(a, stuck), "a.bin", "b.bin");
  ASSERT_GE(lines.size(), 4u);
  EXPECT_NE(lines[2].find("bits that differ: D3 in "), std::string::npos);
  EXPECT_EQ(lines[3].rfind("all in data bit D3 held at 1 (", 0), 0u) << lines[3];
  // A12 held at 1: the lower half reads as the upper.
  lines = comparison_lines(compare_images(a, with_address_line_held(a, 12, 1)), "a.bin", "b.bin");
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[3].rfind("the part reads as if A12 were held at 1 (", 0), 0u) << lines[3];
}

TEST(Compare, ImagesOfOtherSizesWithNoRelationAreComparedWhereBothHaveCells) {
  const Bytes a = code_bytes(0x2000, 1);
  // 0x1800 bytes are three quarters of the image, so no half or quarter fits, and the one flipped
  // bit leaves exactly one differing cell among the 6144 that both have.
  Bytes b(a.begin(), a.begin() + 0x1800);
  b[0x100] ^= 0x40;
  const Comparison c = compare_images(a, b);
  EXPECT_EQ(c.relation, Relation::kDiffer);
  EXPECT_EQ(c.compared, 0x1800u);
  EXPECT_EQ(c.differing, 1u);
  const std::vector<std::string> lines = comparison_lines(c, "a.bin", "b.bin");
  EXPECT_EQ(lines[0],
            "a.bin (8192 bytes) and b.bin (6144 bytes) differ in size and are no half, quarter, "
            "repeat or byte lane of one another; 1 cell of the first 6144 differ");
}

}  // namespace
}  // namespace eprom::testing
