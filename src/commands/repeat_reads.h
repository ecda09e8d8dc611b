#pragma once
// Reading a part several times and comparing the reads. A cell whose charge has leaked to near
// the sense threshold (an old part, a part stored warm) reads differently from one read to the
// next; the cells that do are unstable. The vote takes each bit as most reads gave it.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace eprom {

struct SeenValue {
  uint8_t value = 0;
  uint32_t reads = 0;  // how many reads gave it
};

struct UnstableCell {
  uint32_t address = 0;
  std::vector<SeenValue> seen;  // every value read there, in the order first read
  uint8_t moved = 0;            // the bits that did not read the same every time
  // Moved bits that read 1 exactly as often as 0 (an even number of reads); the vote gives them
  // 0, as a bit whose charge leaks reads 1: a 0 seen at all was programmed.
  uint8_t tied = 0;
};

struct ReadComparison {
  std::vector<UnstableCell> unstable;  // in address order
  std::vector<uint8_t> vote;           // the part as the majority of the reads gives each bit
};

// Reads of one part taken one at a time, so that many reads cost the memory of one: the first
// read is kept, and for each cell that has not read the same every time, what was seen there.
class ReadTally {
 public:
  // Every read after the first must be as long as it; another length throws
  // std::invalid_argument.
  void add(std::span<const uint8_t> read);
  uint32_t reads() const { return reads_; }
  // Needs two reads or more (std::invalid_argument otherwise).
  ReadComparison result() const;

 private:
  std::vector<uint8_t> first_;
  std::vector<int32_t> index_;  // each cell's place in cells_, -1 while it has read alike
  std::vector<UnstableCell> cells_;
  uint32_t reads_ = 0;
};

// `reads` are two or more reads of one part from address 0, all of one length; anything else
// throws std::invalid_argument.
ReadComparison compare_reads(std::span<const std::vector<uint8_t>> reads);

// "0x0123: read 3C 3 times, 34 once; D3 moved" ("D3 D5 moved" for two bits, and ", D3 tied"
// where the reads split evenly).
std::string describe_unstable(const UnstableCell& cell);

// The data lines of a mask: "D3", "D0 D7".
std::string data_lines(uint8_t bits);

}  // namespace eprom
