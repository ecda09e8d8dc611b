#pragma once
// How two images of a part relate: the same, one the other as a wiring or dumping mistake
// makes it (bytes swapped, bits inverted, two data or address lines crossed, a half, a
// repeat, one part of a 16-bit pair), or which cells and bits differ and what that tells of
// the socket's lines, as a verify tells it.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "record/job_record.h"

namespace eprom {

enum class Relation {
  kIdentical,
  kByteSwapped,  // each pair of bytes the other way round
  kInverted,     // every bit the other way
  kDataLinesSwapped,
  kAddressLinesSwapped,
  kPartOf,    // the smaller is one half or quarter of the larger
  kRepeatOf,  // the larger is the smaller over and over
  kBytesOf,   // the smaller is the even or odd bytes of the larger
  kDiffer,    // none of those: the cells that differ tell the rest
};

struct CellDifference {
  uint32_t address = 0;
  uint8_t a = 0;
  uint8_t b = 0;
};

struct Comparison {
  Relation relation = Relation::kIdentical;
  bool b_is_smaller = true;  // kPartOf, kRepeatOf, kBytesOf: which image is the part
  uint32_t part = 0;         // kPartOf: which half or quarter; kBytesOf: 0 even, 1 odd
  uint32_t parts = 0;        // kPartOf: 2 or 4; kRepeatOf: how many times
  // kDataLinesSwapped, kAddressLinesSwapped: each pair of lines that explains it (more than
  // one only where the images cannot tell them apart).
  std::vector<std::array<int, 2>> lines;
  uint64_t size_a = 0;
  uint64_t size_b = 0;
  uint32_t crc = 0;  // kIdentical: the images' CRC-32
  // kDiffer: over the cells both images have.
  uint64_t compared = 0;
  uint64_t differing = 0;
  std::array<uint64_t, 8> bit_counts{};  // cells differing in each data bit
  CellDifference first;
  CellDifference last;
  std::vector<Diagnosis> diagnoses;  // what a verify would say of the lines
};

Comparison compare_images(std::span<const uint8_t> a, std::span<const uint8_t> b);

// The lines told, the first of them saying how B relates to A; the others, to be indented,
// the detail.
std::vector<std::string> comparison_lines(const Comparison& c, const std::string& name_a,
                                          const std::string& name_b);

}  // namespace eprom
