#pragma once
// read --dat: the catalogues indexed before the card is touched, and what the part read is in
// them, for the read's verdict and its record.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "archive/dat_index.h"
#include "record/job_record.h"

namespace eprom {

class ReadCatalogues {
 public:
  // Indexes each catalogue; gives why one cannot be, empty when all were.
  std::string open(const std::vector<std::string>& names);
  bool empty() const { return dats_.empty(); }
  // The verdict's lines for `part` ("the part: exactly ...", as identify tells an image), and
  // the record's matches. Gives why the catalogues could not be read again instead, when they
  // cannot (`matches` then empty).
  std::string look_up(std::span<const uint8_t> part, std::vector<CatalogueMatch>& matches) const;

 private:
  std::vector<DatIndex> dats_;
};

}  // namespace eprom
