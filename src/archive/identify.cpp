/*
 * Lists every reading of the given images as a candidate with a size and a CRC-32, looks all of
 * them up in the catalogue indexes, and only then fetches the entries that were hit. A candidate's
 * bytes are built from the images only when an entry has a SHA-1 to compare, so most candidates
 * cost no more than their CRC. Hits become findings or collisions on the images they came from,
 * and each image's findings are last sorted by likeness and thinned to one per ROM. The candidates
 * refer to the caller's images rather than copying them, so those must stay in place until
 * identify returns.
 */
#include "archive/identify.h"

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <tuple>

#include "platform/hex_text.h"
#include "record/record_decoder.h"

namespace eprom {

namespace {

// Beyond this many images only neighbours are tried as pairs.
constexpr std::size_t kMostPaired = 16;

// One guess at a ROM. `bytes` makes the guessed ROM's contents on demand and holds references into
// the images; `image` is the index of the image it starts from, the first of the four for
// quarters.
struct Candidate {
  std::size_t image = 0;
  uint64_t size = 0;
  uint32_t crc = 0;
  Way way;
  std::size_t partner = 0;  // kPartOfPair: the other image
  std::function<std::vector<uint8_t>()> bytes;
};

using Bytes = std::vector<uint8_t>;

Way way_of(Likeness likeness, uint32_t part = 0, uint32_t parts = 0) {
  Way way;
  way.likeness = likeness;
  way.part = part;
  way.parts = parts;
  return way;
}

// from + count must not pass the end of the image; nothing here checks it.
Bytes slice(const Bytes& image, uint64_t from, uint64_t count) {
  return {image.begin() + static_cast<std::ptrdiff_t>(from),
          image.begin() + static_cast<std::ptrdiff_t>(from + count)};
}

// `first` is 0 for the even bytes and 1 for the odd ones.
Bytes every_other(const Bytes& image, std::size_t first) {
  Bytes out;
  out.reserve(image.size() / 2);
  for (std::size_t i = first; i < image.size(); i += 2) out.push_back(image[i]);
  return out;
}

Bytes swapped_pairs(const Bytes& image) {
  Bytes out = image;
  // The bound i + 1 < size leaves the last byte of an odd-sized image where it is.
  for (std::size_t i = 0; i + 1 < out.size(); i += 2) std::swap(out[i], out[i + 1]);
  return out;
}

Bytes inverted(const Bytes& image) {
  Bytes out = image;
  // ~ works on an int, so the cast cuts it back to a byte: 0x0F gives 0xF0.
  for (uint8_t& b : out) b = static_cast<uint8_t>(~b);
  return out;
}

// `odd` must be at least as long as `even`, which add_pair ensures by taking only equal sizes. {1,
// 2} and {3, 4} give 1, 3, 2, 4.
Bytes interleaved(const Bytes& even, const Bytes& odd) {
  Bytes out;
  out.reserve(even.size() * 2);
  for (std::size_t i = 0; i < even.size(); ++i) {
    out.push_back(even[i]);
    out.push_back(odd[i]);
  }
  return out;
}

// The CRC-32 of `times` copies of a run whose CRC-32 is `crc`.
uint32_t crc_of_copies(uint32_t crc, uint64_t size, uint64_t times) {
  // Starts from the CRC of no bytes, which is also the answer for zero copies.
  uint32_t total = crc32_of_fill(0, 0);
  for (uint64_t i = 0; i < times; ++i) total = crc32_joined(total, crc, size);
  return total;
}

// The shortest run the image repeats, halving: the image itself when its halves differ.
uint64_t repeat_period(const Bytes& image) {
  // An 8192-byte image made of four equal 2048-byte runs goes 8192, 4096, 2048 and stops there if
  // that run's halves differ. An odd size stops at once.
  uint64_t period = image.size();
  while (period % 2 == 0 && period >= 2 &&
         std::equal(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(period / 2),
                    image.begin() + static_cast<std::ptrdiff_t>(period / 2)))
    period /= 2;
  return period;
}

void add_alone(std::vector<Candidate>& out, std::size_t index, const Bytes& image) {
  const uint64_t n = image.size();
  // An empty image stands for nothing, and would otherwise give candidates of size 0.
  if (n == 0) return;
  const auto add = [&](uint64_t size, uint32_t crc, Way way, std::function<Bytes()> bytes) {
    out.push_back({index, size, crc, std::move(way), 0, std::move(bytes)});
  };
  const uint32_t crc = crc32_of(image);
  add(n, crc, way_of(Likeness::kExact), [&image] { return image; });

  const uint64_t period = repeat_period(image);
  // Every doubling of the period below the full size is a possible ROM too. With n = 8192 and a
  // period of 2048 this adds 2048 bytes repeated 4 times and 4096 bytes repeated twice.
  for (uint64_t q = period; q < n; q *= 2) {
    Way way = way_of(Likeness::kRepeated);
    way.parts = static_cast<uint32_t>(n / q);
    add(q, crc32_of(std::span(image).first(q)), way, [&image, q] { return slice(image, 0, q); });
  }
  for (const uint32_t parts : {2u, 4u}) {
    // With n = 8192 and a period of 4096 the halves are skipped, but the 2048-byte quarters are
    // still tried since they differ within the period.
    if (n % parts != 0 || period <= n / parts) continue;  // the repeat says it already
    const uint64_t q = n / parts;
    for (uint32_t k = 0; k < parts; ++k) {
      Way way = way_of(Likeness::kPartOfImage, k, parts);
      add(q, crc32_of(std::span(image).subspan(k * q, q)), way,
          [&image, k, q] { return slice(image, k * q, q); });
    }
  }
  if (n % 2 == 0) {
    for (uint32_t k = 0; k < 2; ++k) {
      Bytes half = every_other(image, k);
      const uint32_t half_crc = crc32_of(half);
      add(n / 2, half_crc, way_of(Likeness::kBytesOfImage, k, 2),
          [&image, k] { return every_other(image, k); });
    }
    // Swapping is its own inverse, so swapping the image gives the bytes the ROM would have.
    add(n, crc32_of(swapped_pairs(image)), way_of(Likeness::kByteSwapped),
        [&image] { return swapped_pairs(image); });
  }
  add(n, crc32_of(inverted(image)), way_of(Likeness::kInverted),
      [&image] { return inverted(image); });

  // The image as one part of a larger ROM: the rest erased or zero, or the image again.
  for (const uint8_t fill : {uint8_t{0xFF}, uint8_t{0x00}}) {
    // The CRC of the larger ROM is joined from the CRCs of its runs, without building it. For
    // parts = 4 and k = 1 that is one run of fill, the image, then two runs of fill, whose joined
    // length is 2n.
    const uint32_t fill_crc = crc32_of_fill(fill, n);
    for (const uint32_t parts : {2u, 4u}) {
      for (uint32_t k = 0; k < parts; ++k) {
        uint32_t whole = crc_of_copies(fill_crc, n, k);
        whole = crc32_joined(whole, crc, n);
        whole = crc32_joined(whole, crc_of_copies(fill_crc, n, parts - 1 - k), n * (parts - 1 - k));
        Way way = way_of(Likeness::kPartFilled, k, parts);
        way.fill = fill;
        add(n * parts, whole, way, [&image, k, parts, fill] {
          Bytes out(image.size() * parts, fill);
          std::copy(image.begin(), image.end(),
                    out.begin() + static_cast<std::ptrdiff_t>(k * image.size()));
          return out;
        });
      }
    }
  }
  // The part stays 0, as the image fills every position alike and none can be singled out.
  for (const uint32_t parts : {2u, 4u}) {
    add(n * parts, crc_of_copies(crc, n, parts), way_of(Likeness::kPartDoubled, 0, parts),
        [&image, parts] {
          Bytes out;
          for (uint32_t k = 0; k < parts; ++k) out.insert(out.end(), image.begin(), image.end());
          return out;
        });
  }
}

// `low` as the lower half (or even bytes) of a ROM, `high` as its upper half (or odd bytes).
void add_pair(std::vector<Candidate>& out, std::span<const ImageToIdentify> images, std::size_t low,
              std::size_t high) {
  const Bytes& a = images[low].bytes;
  const Bytes& b = images[high].bytes;
  // Halves, or even and odd bytes, have to be of one size, so an unequal pair gives no candidate.
  if (a.empty() || a.size() != b.size()) return;
  Way halves = way_of(Likeness::kPartOfPair, 0, 2);
  halves.other = images[high].name;
  out.push_back(
      {low, a.size() * 2, crc32_joined(crc32_of(a), crc32_of(b), b.size()), halves, high, [&a, &b] {
         Bytes whole = a;
         whole.insert(whole.end(), b.begin(), b.end());
         return whole;
       }});
  // Copied from `halves` so that it keeps the partner's name and the two parts.
  Way bytes = halves;
  bytes.interleaved = true;
  out.push_back({low, a.size() * 2, crc32_of(interleaved(a, b)), bytes, high,
                 [&a, &b] { return interleaved(a, b); }});
}

// Four images of one size, in the order given, as the ROM's quarters: a ROM split over four
// smaller parts, each read on its own.
void add_quarters(std::vector<Candidate>& out, std::span<const ImageToIdentify> images,
                  std::size_t first) {
  const std::span<const ImageToIdentify> four = images.subspan(first, 4);
  const uint64_t n = four[0].bytes.size();
  if (n == 0) return;
  uint32_t crc = crc32_of_fill(0, 0);
  Way way = way_of(Likeness::kPartOfPair, 0, 4);
  for (const ImageToIdentify& image : four) {
    // One odd size out drops the whole group; nothing has been added to `out` yet.
    if (image.bytes.size() != n) return;
    crc = crc32_joined(crc, crc32_of(image.bytes), n);
    way.quarters.push_back(image.name);
  }
  // The span is captured by value, but it still views the caller's images. The partner field is
  // only a filler here, since identify handles quarters before it looks at a partner.
  out.push_back({first, n * 4, crc, way, first, [four] {
                   Bytes whole;
                   for (const ImageToIdentify& image : four)
                     whole.insert(whole.end(), image.bytes.begin(), image.bytes.end());
                   return whole;
                 }});
}

// Relies on the order in which Likeness declares its values: moving one there changes which
// finding is told first.
int likeness_rank(const Way& way) { return static_cast<int>(way.likeness); }

}  // namespace

std::vector<ImageIdentity> identify(std::span<const ImageToIdentify> images,
                                    std::span<const DatIndex> dats) {
  std::vector<Candidate> candidates;
  for (std::size_t i = 0; i < images.size(); ++i) add_alone(candidates, i, images[i].bytes);
  // Both orders are tried, since either image may be the lower half. 16 images give 240 ordered
  // pairs; 17 give only the 32 that are next to each other.
  for (std::size_t i = 0; i < images.size(); ++i)
    for (std::size_t j = 0; j < images.size(); ++j)
      if (i != j && (images.size() <= kMostPaired || j == i + 1 || i == j + 1))
        add_pair(candidates, images, i, j);
  // Every run of four neighbours is tried, so five images start groups at 0 and 1. Adding 4 to i
  // rather than subtracting it from the size keeps the unsigned arithmetic from wrapping with
  // fewer than four images.
  for (std::size_t i = 0; i + 4 <= images.size(); ++i) add_quarters(candidates, images, i);

  struct Hit {
    std::size_t candidate;
    std::size_t dat;
    uint32_t ordinal;
  };
  std::vector<Hit> hits;
  std::vector<std::vector<uint32_t>> wanted(dats.size());
  for (std::size_t c = 0; c < candidates.size(); ++c)
    for (std::size_t d = 0; d < dats.size(); ++d)
      for (const uint32_t ordinal : dats[d].find(candidates[c].size, candidates[c].crc)) {
        hits.push_back({c, d, ordinal});
        wanted[d].push_back(ordinal);
      }
  std::vector<std::map<uint32_t, DatEntry>> entries(dats.size());
  for (std::size_t d = 0; d < dats.size(); ++d) {
    // Several candidates can hit the same ROM, so the ordinals are sorted for unique to drop the
    // repeats, and each catalogue is asked for its details once.
    std::sort(wanted[d].begin(), wanted[d].end());
    wanted[d].erase(std::unique(wanted[d].begin(), wanted[d].end()), wanted[d].end());
    for (DatEntry& e : dats[d].details(wanted[d])) entries[d].emplace(e.ordinal, std::move(e));
  }

  std::vector<ImageIdentity> out(images.size());
  for (std::size_t i = 0; i < images.size(); ++i) {
    out[i].image = images[i].name;
    out[i].size = images[i].bytes.size();
    out[i].crc = crc32_of(images[i].bytes);
    out[i].sha1 = sha1_of(images[i].bytes);
  }
  std::map<std::size_t, Sha1> sha1s;  // of each candidate found, made once
  for (const Hit& hit : hits) {
    const Candidate& c = candidates[hit.candidate];
    // at() throws if the catalogue gave no details for an ordinal its index had found.
    const DatEntry& entry = entries[hit.dat].at(hit.ordinal);
    bool checked = false;
    if (entry.sha1) {
      auto at = sha1s.find(hit.candidate);
      // A candidate can hit several entries, but its bytes are built and hashed only the first
      // time.
      if (at == sha1s.end()) at = sha1s.emplace(hit.candidate, sha1_of(c.bytes())).first;
      if (at->second != *entry.sha1) {
        out[c.image].collisions.push_back({c.way, dats[hit.dat].file(), entry});
        continue;
      }
      checked = true;
    }
    if (!c.way.quarters.empty()) {
      // add_quarters takes neighbours, so quarter k belongs to image c.image + k. Each of the four
      // gets the finding with its own part number.
      for (uint32_t k = 0; k < 4; ++k) {
        Way theirs = c.way;
        theirs.part = k;
        out[c.image + k].found.push_back({theirs, dats[hit.dat].file(), entry, checked});
      }
      continue;
    }
    out[c.image].found.push_back({c.way, dats[hit.dat].file(), entry, checked});
    if (c.way.likeness == Likeness::kPartOfPair) {
      // The finding is told of both images. The partner's copy is part 1 and names the first image
      // as the other.
      Way theirs = c.way;
      theirs.part = 1;
      theirs.other = images[c.image].name;
      out[c.partner].found.push_back({theirs, dats[hit.dat].file(), entry, checked});
    }
  }
  for (ImageIdentity& identity : out) {
    // Twice the size is tried before four times, and the first that any catalogue holds is kept.
    if (identity.found.empty() && identity.size > 0)
      for (const uint64_t larger : {identity.size * 2, identity.size * 4})
        for (const DatIndex& dat : dats)
          if (identity.larger_size == 0 && dat.has_size(larger)) identity.larger_size = larger;
    // Stable, so that findings of the same likeness keep the order in which they were hit.
    std::stable_sort(identity.found.begin(), identity.found.end(),
                     [](const Identified& a, const Identified& b) {
                       return likeness_rank(a.way) < likeness_rank(b.way);
                     });
    // A ROM that more than one likeness finds (a blank one, say) is told by the nearest.
    std::vector<std::pair<std::string, uint32_t>> told;
    // Has to follow the sort, since the first finding for a catalogue and ordinal is the one that
    // stays. An all-FF image equals its own byte-swapped form, so a ROM it matches is told as
    // exact only.
    std::erase_if(identity.found, [&told](const Identified& f) {
      const std::pair<std::string, uint32_t> key{f.dat, f.entry.ordinal};
      if (std::find(told.begin(), told.end(), key) != told.end()) return true;
      told.push_back(key);
      return false;
    });
  }
  return out;
}

}  // namespace eprom
