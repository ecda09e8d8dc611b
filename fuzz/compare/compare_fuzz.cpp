// compare A B: whatever it says two images are, they are; an image made from another by a
// mistake compare knows is told as some relation, not as cells that differ; and its lines are
// one line each.
//
// The input: a byte that picks how B is made (from the rest as it stands, or from A by one of
// the mistakes), a byte for that mistake's lines or part, a byte that says where the split
// between A and B falls, then the bytes.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "archive/image_compare.h"
#include "common/fuzz_input.h"

namespace {

using namespace eprom;
using Bytes = std::vector<uint8_t>;

uint8_t bits_swapped(uint8_t v, int i, int j) {
  if (((v >> i) & 1) == ((v >> j) & 1)) return v;
  return static_cast<uint8_t>(v ^ ((1u << i) | (1u << j)));
}

std::size_t address_swapped(std::size_t a, int i, int j) {
  if (((a >> i) & 1) == ((a >> j) & 1)) return a;
  return a ^ ((std::size_t{1} << i) | (std::size_t{1} << j));
}

// Whether what compare says of a and b holds of them. (Out of the coverage the fuzzer follows.)
bool fuzz_unguided_claim_holds(const Comparison& c, const Bytes& a, const Bytes& b) {
  const Bytes& small = c.b_is_smaller ? b : a;
  const Bytes& large = c.b_is_smaller ? a : b;
  switch (c.relation) {
    case Relation::kIdentical: return a == b;
    case Relation::kByteSwapped:
      if (a.size() != b.size() || a.size() % 2 != 0) return false;
      for (std::size_t i = 0; i < a.size(); ++i)
        if (b[i] != a[i ^ 1]) return false;
      return true;
    case Relation::kInverted:
      if (a.size() != b.size()) return false;
      for (std::size_t i = 0; i < a.size(); ++i)
        if (b[i] != static_cast<uint8_t>(~a[i])) return false;
      return true;
    case Relation::kDataLinesSwapped:
      if (a.size() != b.size() || c.lines.empty()) return false;
      for (const auto& [i, j] : c.lines)
        for (std::size_t k = 0; k < a.size(); ++k)
          if (b[k] != bits_swapped(a[k], i, j)) return false;
      return true;
    case Relation::kAddressLinesSwapped:
      if (a.size() != b.size() || c.lines.empty()) return false;
      for (const auto& [i, j] : c.lines)
        for (std::size_t k = 0; k < a.size(); ++k) {
          const std::size_t s = address_swapped(k, i, j);
          if (s >= a.size() || b[k] != a[s]) return false;
        }
      return true;
    case Relation::kPartOf:
      if (small.size() * c.parts != large.size() || c.part >= c.parts) return false;
      return std::equal(small.begin(), small.end(), large.begin() + c.part * small.size());
    case Relation::kRepeatOf:
      if (small.empty() || small.size() * c.parts != large.size()) return false;
      for (std::size_t k = 0; k < large.size(); ++k)
        if (large[k] != small[k % small.size()]) return false;
      return true;
    case Relation::kBytesOf:
      if (small.size() * 2 != large.size() || c.part > 1) return false;
      for (std::size_t k = 0; k < small.size(); ++k)
        if (small[k] != large[2 * k + c.part]) return false;
      return true;
    case Relation::kDiffer: {
      const std::size_t n = std::min(a.size(), b.size());
      uint64_t differing = 0;
      for (std::size_t k = 0; k < n; ++k) differing += a[k] != b[k];
      if (differing != c.differing || c.compared != n) return false;
      if (differing > 0 &&
          (a[c.first.address] == b[c.first.address] || a[c.last.address] == b[c.last.address] ||
           c.first.address > c.last.address))
        return false;
      return a != b;
    }
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::FuzzInput in(data, size);
  const uint8_t how = in.byte();
  const uint8_t detail = in.byte();
  const uint8_t split = in.byte();
  const std::string_view rest = in.rest();
  const Bytes all(rest.begin(), rest.end());
  Bytes a, b;
  const int i = detail & 7, j = (detail >> 3) & 7;
  bool known = true;  // b is a made from a by a mistake compare must name
  switch (how % 8) {
    case 0: {
      const std::size_t at = all.size() * split / 256;
      a.assign(all.begin(), all.begin() + at);
      b.assign(all.begin() + at, all.end());
      known = false;
      break;
    }
    case 1:
      a = all;
      if (a.size() % 2 != 0) a.pop_back();
      b = a;
      for (std::size_t k = 0; k + 1 < b.size(); k += 2) std::swap(b[k], b[k + 1]);
      break;
    case 2:
      a = all;
      for (const uint8_t v : a) b.push_back(static_cast<uint8_t>(~v));
      break;
    case 3:
      a = all;
      for (const uint8_t v : a) b.push_back(bits_swapped(v, i, j));
      known = false;  // a swap that moves too few cells is not named
      break;
    case 4: {
      a = all;
      a.resize(std::bit_floor(std::max<std::size_t>(a.size(), 1)));
      if (all.empty()) a.clear();
      for (std::size_t k = 0; k < a.size(); ++k) {
        const std::size_t s = address_swapped(k, i, j);
        b.push_back(s < a.size() ? a[s] : a[k]);
      }
      known = false;
      break;
    }
    case 5: {
      a = all;
      const std::size_t parts = (detail & 1) != 0 ? 4 : 2;
      a.resize(a.size() / parts * parts);
      const std::size_t q = a.size() / parts;
      b.assign(a.begin() + (detail >> 1) % parts * q, a.begin() + ((detail >> 1) % parts + 1) * q);
      break;
    }
    case 6:
      a = all;
      for (int k = 0; k < 1 + (detail & 3); ++k) b.insert(b.end(), a.begin(), a.end());
      break;
    default:
      a = all;
      if (a.size() % 2 != 0) a.pop_back();
      for (std::size_t k = detail & 1; k < a.size(); k += 2) b.push_back(a[k]);
      break;
  }
  if ((how & 0x80) != 0 && !b.empty()) {
    b[split % b.size()] ^= static_cast<uint8_t>(detail | 1);
    known = false;
  }
  const Comparison c = compare_images(a, b);
  if (!fuzz_unguided_claim_holds(c, a, b)) fuzz::fail("compare claims what does not hold");
  if (known && !a.empty() && !b.empty() && c.relation == Relation::kDiffer)
    fuzz::fail("an image made by a known mistake is told as differing cells");
  for (const std::string& line : comparison_lines(c, "a.bin", "b.bin"))
    if (!fuzz::one_line(line)) fuzz::fail("a line of compare is not one line", line);
  return 0;
}
