#pragma once
// A Rig with the simulated card on its bus, and the few helpers the device tests share.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "common/eprom_types.h"
#include "harness.h"
#include "sim/chip_options.h"
#include "sim/sim_card.h"

namespace eprom::testing {

inline ChipOptions chip(std::string_view text) {
  const Result<ChipOptions> chip = parse_chip_options(text);
  EXPECT_TRUE(chip.ok()) << chip.error();
  return chip.value_or({});
}

// The program's type digit and the matching ROM_SIZE and BUFSIZE, as type selection sets them.
inline void select_type(Program& prog, char digit) {
  prog.P.ROM_TYPE = static_cast<uint8_t>(digit);
  prog.P.ROM_SIZE = eprom_type(static_cast<uint8_t>(digit)).rom_size;
  prog.P.BUFSIZE = static_cast<uint16_t>((prog.P.ROM_SIZE + 1) * 256);
}

struct SimRig : Rig {
  explicit SimRig(std::string_view chip_text = "2764")
      : card(chip(chip_text), clock), attachment(bus.attach(0x314, 0x318, card)) {}

  // A part holding `image` (as long as the part).
  void insert(const std::vector<uint8_t>& image) { card.insert(image); }
  // Runs one routine of the program on a key script; false when the script ran out first.
  template <typename Routine>
  bool call(Routine routine, std::string_view script) {
    keys(script);
    try {
      routine(prog);
      return true;
    } catch (const ScriptExhausted&) {
      return false;
    }
  }
  // Trace lines from `from` on that are port writes or reads, without the speaker's.
  std::vector<std::string> card_trace(std::size_t from) const {
    std::vector<std::string> out;
    for (const std::string& line : trace_from(from))
      if (line.find(" 31") != std::string::npos || line.rfind("WAIT", 0) == 0) out.push_back(line);
    return out;
  }

  SimCard card;
  PortBus::Attachment attachment;
};

// Every byte of a part from a pattern that differs at every address.
inline std::vector<uint8_t> pattern(uint32_t size, uint32_t seed = 0) {
  std::vector<uint8_t> v(size);
  for (uint32_t i = 0; i < size; ++i)
    v[i] = static_cast<uint8_t>((i * 7 + (i >> 8) * 13 + seed) ^ (i >> 11));
  return v;
}

}  // namespace eprom::testing
