#pragma once
// What programming an image into a part takes, decided from what the part holds now: the cells
// that would need a bit turned from 0 to 1 (no pulse does that: the part must be erased), and
// the runs of cells to pulse. Cells the image gives no data for are never pulsed; without
// `all`, neither are runs of cells the part already holds as the image has them (0xFF over an
// erased cell, or the same data again).

#include <cstdint>
#include <vector>

#include "images/image.h"

namespace eprom {

// Shorter runs of cells that hold their byte already are pulsed with the cells around them:
// each run is a pass of its own, with the card reset and the programming supply switched again,
// which costs more than the few 0x144-count pulses it would save.
inline constexpr uint32_t kShortestSkippedRun = 16;

struct ProgramRun {
  uint32_t start = 0;
  uint32_t length = 0;
};

struct ProgramPlan {
  uint32_t needs_erasing = 0;  // cells where the image has a 1 the part holds as 0
  uint32_t first_to_erase = 0;
  int erase_bit = -1;  // the one data bit every such cell needs, if they all need just that one
  std::vector<ProgramRun> runs;
  uint32_t pulsed_bytes = 0;  // the bytes of all runs
  uint32_t held = 0;          // cells with data left alone: the part holds their byte already
};

ProgramPlan plan_programming(const Image& image, const std::vector<uint8_t>& part, bool all);

}  // namespace eprom
