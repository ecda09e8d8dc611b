#pragma once
// A catalogue's ROMs by size and CRC-32 alone: twelve bytes a ROM, so that the largest
// published catalogues (a million ROMs and more) fit in a few megabytes. Names, sets and
// SHA-1s are read again, from the file, for the few ROMs a lookup finds.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "archive/dat_reader.h"

namespace eprom {

// One ROM of a catalogue, whole: what a second reading gives for the ROMs a lookup found.
struct DatEntry {
  uint32_t ordinal = 0;
  std::string set;
  std::string name;
  uint64_t size = 0;
  uint32_t crc = 0;
  std::optional<Sha1> sha1;
  bool baddump = false;
  uint64_t line = 0;
};

class DatIndex {
 public:
  // Reads `path` (DatError when it cannot be read or is not a good catalogue).
  void read_file(const std::string& path);
  // The same from a catalogue's text (for tests and fuzzing); details() then reads `text` too.
  void read_text(std::string_view text, const std::string& name);

  const std::string& file() const { return file_; }
  DatFormat format() const { return format_; }
  uint64_t roms() const { return roms_; }  // ROMs the file holds
  uint64_t sets() const { return sets_; }  // games and machines (a run of ROMs of one set)
  uint64_t indexed() const { return keys_.size(); }  // those with a size and a CRC-32
  std::size_t memory() const { return keys_.capacity() * sizeof(Key); }

  // The ordinals of the ROMs of `size` bytes with `crc`, in file order.
  std::vector<uint32_t> find(uint64_t size, uint32_t crc) const;
  // Whether any ROM is `size` bytes long.
  bool has_size(uint64_t size) const;
  // The ROMs of these ordinals (sorted, unique), read again from the file; DatError when it
  // no longer reads as it did.
  std::vector<DatEntry> details(std::span<const uint32_t> ordinals) const;

 private:
  struct Key {
    uint32_t size;
    uint32_t crc;
    uint32_t ordinal;
  };
  class Builder;
  void finish();

  std::string file_;
  std::optional<std::string> text_;  // read_text's, else the file is read again
  DatFormat format_ = DatFormat::kXml;
  uint64_t roms_ = 0;
  uint64_t sets_ = 0;
  std::vector<Key> keys_;
};

}  // namespace eprom
