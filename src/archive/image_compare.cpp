#include "archive/image_compare.h"

#include <algorithm>
#include <bit>

#include "record/cell_diagnosis.h"
#include "record/record_decoder.h"

namespace eprom {

namespace {

using Bytes = std::span<const uint8_t>;

// A swap of lines is named only where it moves enough cells that chance does not explain it:
// as many as a verify wants to name a line, and for address lines two pairs of cells.
constexpr uint64_t kLeastDataEvidence = 2;
constexpr uint64_t kLeastAddressEvidence = 4;

uint8_t with_bits_swapped(uint8_t v, int i, int j) {
  const unsigned bi = (v >> i) & 1u, bj = (v >> j) & 1u;
  if (bi == bj) return v;
  return static_cast<uint8_t>(v ^ ((1u << i) | (1u << j)));
}

uint64_t address_swapped(uint64_t a, int i, int j) {
  const uint64_t bi = (a >> i) & 1u, bj = (a >> j) & 1u;
  if (bi == bj) return a;
  return a ^ ((uint64_t{1} << i) | (uint64_t{1} << j));
}

bool byte_swapped(Bytes a, Bytes b) {
  if (a.size() % 2 != 0) return false;
  for (std::size_t i = 0; i < a.size(); i += 2)
    if (a[i] != b[i + 1] || a[i + 1] != b[i]) return false;
  return true;
}

bool inverted(Bytes a, Bytes b) {
  for (std::size_t i = 0; i < a.size(); ++i)
    if (static_cast<uint8_t>(~a[i]) != b[i]) return false;
  return true;
}

// The first cell where the images differ (they do), for a swap to explain before the rest are
// looked at: most swaps fail there, so that a large image is not walked once for each.
std::size_t first_difference(Bytes a, Bytes b) {
  return static_cast<std::size_t>(std::mismatch(a.begin(), a.end(), b.begin()).first - a.begin());
}

std::vector<std::array<int, 2>> data_swaps(Bytes a, Bytes b) {
  std::vector<std::array<int, 2>> found;
  const std::size_t first = first_difference(a, b);
  for (int i = 0; i < 8; ++i) {
    for (int j = i + 1; j < 8; ++j) {
      if (with_bits_swapped(a[first], i, j) != b[first]) continue;
      uint64_t moved = 0;
      bool holds = true;
      for (std::size_t k = 0; k < a.size() && holds; ++k) {
        const uint8_t s = with_bits_swapped(a[k], i, j);
        holds = s == b[k];
        moved += s != a[k];
      }
      if (holds && moved >= kLeastDataEvidence) found.push_back({i, j});
    }
  }
  return found;
}

std::vector<std::array<int, 2>> address_swaps(Bytes a, Bytes b) {
  std::vector<std::array<int, 2>> found;
  if (!std::has_single_bit(a.size())) return found;
  const int lines = std::countr_zero(a.size());
  const std::size_t first = first_difference(a, b);
  for (int i = 0; i < lines; ++i) {
    for (int j = i + 1; j < lines; ++j) {
      if (a[address_swapped(first, i, j)] != b[first]) continue;
      uint64_t moved = 0;
      bool holds = true;
      for (std::size_t k = 0; k < a.size() && holds; ++k) {
        const uint8_t seen = a[address_swapped(k, i, j)];
        holds = seen == b[k];
        moved += seen != a[k];
      }
      if (holds && moved >= kLeastAddressEvidence) found.push_back({i, j});
    }
  }
  return found;
}

// Whether `large` is `small` over and over.
bool repeats(Bytes small, Bytes large) {
  if (small.empty() || large.size() % small.size() != 0) return false;
  for (std::size_t at = 0; at < large.size(); at += small.size())
    if (!std::equal(small.begin(), small.end(), large.begin() + static_cast<std::ptrdiff_t>(at)))
      return false;
  return true;
}

// The cells both have, and what a verify that read `b` against `a` would say of them.
void tell_differences(Comparison& c, Bytes a, Bytes b) {
  const std::size_t n = std::min(a.size(), b.size());
  c.compared = n;
  for (std::size_t k = 0; k < n; ++k) {
    const uint8_t x = a[k] ^ b[k];
    if (x == 0) continue;
    const CellDifference d{static_cast<uint32_t>(k), a[k], b[k]};
    if (c.differing == 0) c.first = d;
    c.last = d;
    ++c.differing;
    for (int bit = 0; bit < 8; ++bit) c.bit_counts[bit] += (x >> bit) & 1u;
  }
  if (c.differing == 0 || a.size() != b.size()) return;
  CellsCompared cells;
  cells.values = b;
  cells.wanted = a;
  cells.part_size = static_cast<uint32_t>(std::bit_ceil(n));
  cells.range = static_cast<uint32_t>(n);
  cells.mismatches = static_cast<uint32_t>(c.differing);
  // That a part needs erasing is a programmer's question; between two images the lines and a
  // blank image are what tell.
  for (Diagnosis& d : diagnose_mismatched_cells(cells))
    if (d.kind != DiagnosisKind::kNeedsErasing) c.diagnoses.push_back(std::move(d));
}

// The relations where one image is smaller: `small` is b when b_is_smaller.
bool relate_sizes(Comparison& c, Bytes small, Bytes large) {
  if (repeats(small, large)) {
    c.relation = Relation::kRepeatOf;
    c.parts = static_cast<uint32_t>(large.size() / small.size());
    return true;
  }
  for (const uint32_t parts : {2u, 4u}) {
    if (small.size() * parts != large.size()) continue;
    for (uint32_t k = 0; k < parts; ++k) {
      if (std::equal(small.begin(), small.end(),
                     large.begin() + static_cast<std::ptrdiff_t>(k * small.size()))) {
        c.relation = Relation::kPartOf;
        c.part = k;
        c.parts = parts;
        return true;
      }
    }
  }
  if (small.size() * 2 == large.size()) {
    for (uint32_t first = 0; first < 2; ++first) {
      bool same = true;
      for (std::size_t k = 0; k < small.size() && same; ++k)
        same = small[k] == large[2 * k + first];
      if (same) {
        c.relation = Relation::kBytesOf;
        c.part = first;
        return true;
      }
    }
  }
  return false;
}

}  // namespace

Comparison compare_images(std::span<const uint8_t> a, std::span<const uint8_t> b) {
  Comparison c;
  c.size_a = a.size();
  c.size_b = b.size();
  if (a.size() == b.size()) {
    if (std::equal(a.begin(), a.end(), b.begin())) {
      c.relation = Relation::kIdentical;
      c.crc = crc32_of(a);
      return c;
    }
    if (byte_swapped(a, b)) {
      c.relation = Relation::kByteSwapped;
      return c;
    }
    if (inverted(a, b)) {
      c.relation = Relation::kInverted;
      return c;
    }
    if (c.lines = data_swaps(a, b); !c.lines.empty()) {
      c.relation = Relation::kDataLinesSwapped;
      return c;
    }
    if (c.lines = address_swaps(a, b); !c.lines.empty()) {
      c.relation = Relation::kAddressLinesSwapped;
      return c;
    }
  } else if (!a.empty() && !b.empty()) {
    c.b_is_smaller = b.size() < a.size();
    if (c.b_is_smaller ? relate_sizes(c, b, a) : relate_sizes(c, a, b)) return c;
  }
  c.relation = Relation::kDiffer;
  tell_differences(c, a, b);
  return c;
}

}  // namespace eprom
