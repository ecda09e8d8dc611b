/*
 * Compares several reads of one part cell by cell and words what differed. ReadTally::add() keeps
 * the first read whole and opens a record only for a cell that departs from it; result() starts
 * from that first read and replaces the byte of each recorded cell by a bitwise majority.
 * compare_reads() runs both over reads already in memory, and the text functions describe one
 * recorded cell.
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

void seen_once_more(UnstableCell& cell, uint8_t value) {
  const auto seen = std::find_if(cell.seen.begin(), cell.seen.end(),
                                 [value](const SeenValue& s) { return s.value == value; });
  if (seen == cell.seen.end())
    cell.seen.push_back({value, 1});
  else
    ++seen->reads;
}

}  // namespace

void ReadTally::add(std::span<const uint8_t> read) {
  // The count marks the first read, not an empty buffer, so even a first read of no bytes fixes
  // the length for those after it.
  if (reads_ == 0) {
    first_.assign(read.begin(), read.end());
    index_.assign(read.size(), -1);
    reads_ = 1;
    return;
  }
  if (read.size() != first_.size()) throw std::invalid_argument("reads of different lengths");
  for (std::size_t address = 0; address < read.size(); ++address) {
    const uint8_t value = read[address];
    int32_t& at = index_[address];
    if (at < 0) {
      if (value == first_[address]) continue;
      // The cell read its first value in every read before this one.
      at = static_cast<int32_t>(cells_.size());
      UnstableCell& cell = cells_.emplace_back();
      cell.address = static_cast<uint32_t>(address);
      // reads_ does not count the read in hand yet, so a cell that first differs in the fourth
      // read starts with its first value seen 3 times.
      cell.seen.push_back({first_[address], reads_});
    }
    UnstableCell& cell = cells_[static_cast<std::size_t>(at)];
    // Bits are gathered against the first read and stay set if the cell returns to it: 3C, then
    // 34, then 1C gives 08 | 20 = 28.
    cell.moved = static_cast<uint8_t>(cell.moved | (value ^ first_[address]));
    seen_once_more(cell, value);
  }
  ++reads_;
}

ReadComparison ReadTally::result() const {
  if (reads_ < 2) throw std::invalid_argument("a comparison needs two reads or more");
  ReadComparison out;
  out.vote = first_;
  out.unstable = cells_;
  // Cells were recorded in the order they departed. Only the copy is sorted, because index_ holds
  // places in cells_ and add() may be called again.
  std::sort(out.unstable.begin(), out.unstable.end(),
            [](const UnstableCell& a, const UnstableCell& b) { return a.address < b.address; });
  for (UnstableCell& cell : out.unstable) {
    std::array<uint32_t, 8> ones{};
    for (const SeenValue& s : cell.seen)
      for (unsigned bit = 0; bit < 8; ++bit) ones[bit] += ((s.value >> bit) & 1u) * s.reads;
    uint8_t vote = 0;
    for (unsigned bit = 0; bit < 8; ++bit) {
      const auto mask = static_cast<uint8_t>(1u << bit);
      // Doubling avoids rounding: in 4 reads a bit that read 1 three times wins (6 > 4), while one
      // that did so twice is tied (4 == 4) and stays 0 in the vote.
      if (2 * ones[bit] > reads_) vote = static_cast<uint8_t>(vote | mask);
      if (2 * ones[bit] == reads_) cell.tied = static_cast<uint8_t>(cell.tied | mask);
    }
    out.vote[cell.address] = vote;
  }
  return out;
}

ReadComparison compare_reads(std::span<const std::vector<uint8_t>> reads) {
  if (reads.size() < 2) throw std::invalid_argument("a comparison needs two reads or more");
  ReadTally tally;
  for (const auto& read : reads) tally.add(read);
  return tally.result();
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
