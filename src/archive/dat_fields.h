#pragma once
// A ROM's fields as both catalogue forms give them, a key and a text value at a time.

#include <string>
#include <string_view>

#include "archive/dat_reader.h"

namespace eprom {

class RomFields {
 public:
  RomFields() = default;
  RomFields(const RomFields&) = delete;  // rom()'s name looks into this one's own copy
  RomFields& operator=(const RomFields&) = delete;
  // Takes one field; gives what is wrong with its value, empty when nothing is. Keys the
  // catalogues give that tell nothing here (md5, merge, region, date...) are passed over.
  std::string take(std::string_view key, std::string_view value);
  // What the ROM lacks (a name, a size), empty when nothing; then rom() is complete.
  std::string missing() const;
  DatRom& rom() { return rom_; }
  void clear();

 private:
  DatRom rom_;
  std::string name_;
  bool has_name_ = false;
  bool has_size_ = false;
};

// "arcade.dat:12: " (no line where it is 0).
std::string dat_place(const std::string& file, uint64_t line);

}  // namespace eprom
