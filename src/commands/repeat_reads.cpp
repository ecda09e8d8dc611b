/*
 * Finds the addresses where several equal-length reads of a part disagree and settles their bits
 * by majority. The vote starts as a copy of the first read and is rewritten at the disagreeing
 * addresses, each of which also gets a cell record. The text functions then word such a record,
 * turning its bit masks into data line names.
 */
#include "commands/repeat_reads.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <stdexcept>

#include "platform/hex_text.h"

namespace eprom {

namespace {

std::string times(uint32_t n) {
  if (n == 1) return "once";
  if (n == 2) return "twice";
  return std::to_string(n) + " times";
}

}  // namespace

ReadComparison compare_reads(std::span<const std::vector<uint8_t>> reads) {
  if (reads.size() < 2) throw std::invalid_argument("a comparison needs two reads or more");
  const std::size_t size = reads.front().size();
  for (const auto& read : reads)
    if (read.size() != size) throw std::invalid_argument("reads of different lengths");
  const auto count = static_cast<uint32_t>(reads.size());

  ReadComparison out;
  out.vote = reads.front();
  for (std::size_t address = 0; address < size; ++address) {
    const uint8_t first = reads.front()[address];
    if (std::all_of(reads.begin() + 1, reads.end(),
                    [&](const std::vector<uint8_t>& read) { return read[address] == first; }))
      continue;
    UnstableCell cell;
    cell.address = static_cast<uint32_t>(address);
    std::array<uint32_t, 8> ones{};
    for (const auto& read : reads) {
      const uint8_t value = read[address];
      // Comparing with the first read is enough: a bit that differs between two later reads must
      // differ from the first in one of them.
      cell.moved = static_cast<uint8_t>(cell.moved | (value ^ first));
      for (unsigned bit = 0; bit < 8; ++bit) ones[bit] += (value >> bit) & 1u;
      // The search keeps values in the order first read; a repeated value raises its count instead
      // of adding an entry.
      const auto seen = std::find_if(cell.seen.begin(), cell.seen.end(),
                                     [value](const SeenValue& s) { return s.value == value; });
      if (seen == cell.seen.end())
        cell.seen.push_back({value, 1});
      else
        ++seen->reads;
    }
    uint8_t vote = 0;
    for (unsigned bit = 0; bit < 8; ++bit) {
      const auto mask = static_cast<uint8_t>(1u << bit);
      // Doubling the count avoids halving an odd number of reads. Reads 3C, 3C, 34 give D3 two
      // ones, and 4 > 3 sets it; two reads 3C, 34 give 2 == 2, so D3 is tied and stays 0 in the
      // vote.
      if (2 * ones[bit] > count) vote = static_cast<uint8_t>(vote | mask);
      if (2 * ones[bit] == count) cell.tied = static_cast<uint8_t>(cell.tied | mask);
    }
    out.vote[address] = vote;
    out.unstable.push_back(std::move(cell));
  }
  return out;
}

std::string data_lines(uint8_t bits) {
  std::string out;
  for (unsigned bit = 0; bit < 8; ++bit)
    if ((bits >> bit) & 1u) out += (out.empty() ? "D" : " D") + std::to_string(bit);
  return out;
}

std::string describe_unstable(const UnstableCell& cell) {
  std::string out = hex_number(cell.address, 4) + ": read ";
  bool first = true;
  for (const SeenValue& s : cell.seen) {
    out += (first ? "" : ", ") + hex_digits(s.value, 2) + " " + times(s.reads);
    first = false;
  }
  out += "; " + data_lines(cell.moved) + " moved";
  if (cell.tied != 0) out += ", " + data_lines(cell.tied) + " tied";
  return out;
}

}  // namespace eprom
