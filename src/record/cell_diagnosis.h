#pragma once
// What the cells that differ from what was wanted tell of the socket's lines: a data line or
// an address line held at one level, or a part that needs erasing. A verify's record and the
// comparison of two images ask the same question of their cells.

#include <cstdint>
#include <span>
#include <vector>

#include "record/job_record.h"

namespace eprom {

struct CellsCompared {
  std::span<const uint8_t> values;  // each cell as read, in the order read
  // The address of each value; empty when value i is the one at address i.
  std::span<const uint16_t> addresses;
  std::span<const uint8_t> wanted;  // what each address should hold (the buffer)
  bool against_blank = false;       // a blank check: every cell should hold 0xFF
  uint32_t part_size = 0;           // a power of two: the part's address lines
  uint32_t range = 0;               // addresses at or past it hold nothing wanted
  uint32_t mismatches = 0;          // how many of the cells differ, for the diagnoses' counts
};

// The diagnoses, in the order a verify's record gives them: a line where the evidence names
// one alone, that the part read blank, or that it needs erasing.
std::vector<Diagnosis> diagnose_mismatched_cells(const CellsCompared& cells);

}  // namespace eprom
