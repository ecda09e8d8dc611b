#pragma once
// The part in the simulated socket, as --chip describes it: its type and, for trying out
// retries and failures, cells that need more pulse time than usual or never program.
//
//   --chip TYPE[,pulse=COUNTS][,slow=ADDR[-ADDR]:COUNTS]...[,dead=ADDR[-ADDR]]...
//              [,stuck=LINE:LEVEL]...[,flaky=ADDR[-ADDR][:BITS]]...[,seed=N]
//
// Numbers are decimal or 0x-prefixed hex. Later cell rules win over earlier ones. A stuck line
// is a socket fault: data line D0-D7 or address line A0 up to the part's highest, held at 0 or
// 1 whatever the card drives, for reads and program pulses alike. Flaky cells are cells whose
// charge sits at the sense threshold, as in an old part: the bits of BITS (a mask, by default
// all eight) read at random at every read, 0 or 1 alike, while what the cell holds stays.
// Flaky rules add up. The random reads follow a seed: seed=N makes them repeat from run to run,
// without it each run draws a seed of its own.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"

namespace eprom {

inline constexpr uint32_t kDefaultPulseNeeded = 0x144;  // one first Intelligent pulse

struct ChipOptions {
  // The cells first to last need `needed` counts of pulse time; none: they never program.
  struct CellRule {
    uint32_t first = 0;
    uint32_t last = 0;
    std::optional<uint32_t> needed;
  };

  std::string name = "2764";
  uint32_t size = 0x2000;
  // Pin 27 is A14 (27256, 27512; programmed by a chip-select pulse) rather than the program
  // pin (2764, 27128).
  bool pin27_is_a14 = false;
  uint32_t pulse_needed = kDefaultPulseNeeded;
  std::vector<CellRule> rules;
  // The cells first to last read `bits` at random.
  struct FlakyRule {
    uint32_t first = 0;
    uint32_t last = 0;
    uint8_t bits = 0xFF;
  };
  std::vector<FlakyRule> flaky;
  std::optional<uint32_t> seed;  // none: a seed of the run's own
  // Socket lines held at 0 and at 1, one bit per line.
  uint8_t data_low = 0, data_high = 0;
  uint32_t address_low = 0, address_high = 0;

  // Pulse time the cell needs; none when it never programs.
  std::optional<uint32_t> needed_at(uint32_t address) const;
  // The bits of the cell that read at random; 0 for a sound cell.
  uint8_t flaky_bits_at(uint32_t address) const;
};

// The first type of the socket whose parts hold `size` bytes ("27256" for 32768); empty for a
// size no part has.
std::string_view part_type_of_size(std::size_t size);

// The part --chip describes, or a one-line message naming the fault.
Result<ChipOptions> parse_chip_options(std::string_view text);

}  // namespace eprom
