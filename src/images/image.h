#pragma once
// An image as a command holds it: a byte for every address of the part, and which of them the
// file gave (a HEX or S-record file may leave gaps; a raw file gives a run from its start).

#include <cstdint>
#include <string>
#include <vector>

namespace eprom {

// The formats of image files. kMotorola is S-records of any address width: as a file is read,
// and, to write, the narrowest records that hold the addresses; kS19, kS28 and kS37 are S1, S2
// and S3 records alone. kByContent asks the reader to tell the format from the file.
enum class ImageFormat { kByContent, kRaw, kIntel, kMotorola, kS19, kS28, kS37 };

// "raw", "Intel HEX", "S-records", "S-records (S1)" ...: for verdicts and the job record.
const char* format_name(ImageFormat format);

struct Image {
  explicit Image(uint32_t size = 0) : bytes(size, 0xFF), present(size, 0) {}

  std::vector<uint8_t> bytes;  // 0xFF, as an erased part holds it, where the file has no data
  // 1 where the file gave the cell: a byte a cell rather than a bit, so that finding them and
  // filling runs of them go a word at a time. Written through set() and give() only, which keep
  // the count and the span of the given cells, so that asking for them costs nothing.
  std::vector<uint8_t> present;
  std::string source;                      // the file's name, for messages
  ImageFormat format = ImageFormat::kRaw;  // as the file held it (S-records: the widest record)

  void set(uint32_t address, uint8_t value) {
    bytes[address] = value;
    if (present[address] == 0) ++cells_;
    present[address] = 1;
    widen(address, 1);
  }
  // The `n` cells from `at` given, their bytes already in `bytes`.
  void give(uint32_t at, uint32_t n);

  // Cells the file gave, the lowest of them, and one past the highest (all 0 when none).
  uint32_t cells() const { return cells_; }
  uint32_t first() const { return first_; }
  uint32_t end() const { return end_; }
  // Whether the file gave every cell from address 0 to end().
  bool whole_from_zero() const { return first_ == 0 && cells_ == end_; }

 private:
  void widen(uint32_t at, uint32_t n) {
    if (end_ == 0) {
      first_ = at;
      end_ = at + n;
    } else {
      first_ = at < first_ ? at : first_;
      end_ = at + n > end_ ? at + n : end_;
    }
  }

  uint32_t cells_ = 0;
  uint32_t first_ = 0;
  uint32_t end_ = 0;  // 0 while no cell is given
};

}  // namespace eprom
