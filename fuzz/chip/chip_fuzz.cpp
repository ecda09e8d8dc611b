// The simulated part's description (--chip TYPE[,SETTING]...): any text gives a part or one
// line naming the fault. A part that parses is one of the seven types with its own size, its
// cell rules and stuck lines lie inside it, and the cell the input picks programs on the card
// exactly when the pulse time it is given reaches the time its rules say it needs, with the
// stuck lines doing what they say; its flaky bits alone may read otherwise, and with a seed
// they read the same on a second card.

#include <array>
#include <cctype>
#include <cstdint>
#include <optional>
#include <string>

#include "common/fuzz_input.h"
#include "device/ports.h"
#include "platform/clock.h"
#include "sim/chip_options.h"
#include "sim/sim_card.h"

namespace {

using namespace eprom;

struct Type {
  const char* name;
  uint32_t size;
  bool pin27_is_a14;
};
constexpr std::array<Type, 7> kTypes = {{{"2764", 0x2000, false},
                                         {"2764A", 0x2000, false},
                                         {"27128", 0x4000, false},
                                         {"27128A", 0x4000, false},
                                         {"27256", 0x8000, true},
                                         {"27256A", 0x8000, true},
                                         {"27512", 0x10000, true}}};

void check_part(const ChipOptions& chip) {
  const Type* type = nullptr;
  for (const Type& t : kTypes)
    if (chip.name == t.name) type = &t;
  if (type == nullptr) fuzz::fail("a part of no known type", chip.name);
  if (chip.size != type->size || chip.pin27_is_a14 != type->pin27_is_a14)
    fuzz::fail("a part with another type's size or pin 27", chip.name);
  if (chip.pulse_needed == 0) fuzz::fail("a part whose cells need no pulse time");
  for (const auto& rule : chip.rules) {
    if (rule.first > rule.last || rule.last >= chip.size)
      fuzz::fail("a cell rule outside the part");
    if (rule.needed && *rule.needed == 0) fuzz::fail("a slow cell that needs no pulse time");
  }
  for (const auto& rule : chip.flaky) {
    if (rule.first > rule.last || rule.last >= chip.size)
      fuzz::fail("a flaky cell outside the part");
    if (rule.bits == 0) fuzz::fail("a flaky cell with no flaky bit");
  }
}

// The later rule that covers the cell wins; without one the part's own pulse time holds.
std::optional<uint32_t> expected_need(const ChipOptions& chip, uint32_t address) {
  std::optional<uint32_t> need = chip.pulse_needed;
  for (const auto& rule : chip.rules)
    if (address >= rule.first && address <= rule.last) need = rule.needed;
  return need;
}

// One program pulse of `counts` on the cell, with 0x00 on the data port, then a read.
uint8_t pulse_and_read(SimCard& card, VirtualClock& clock, uint32_t address, uint32_t counts) {
  // On parts with a program pin bit 6 is that pin, held low here; elsewhere it is A14.
  const auto high = static_cast<uint8_t>(address >> 8);
  card.out(ADDR_LO_PORT, static_cast<uint8_t>(address));
  card.out(ADDR_HI_PORT, card.chip().pin27_is_a14 ? high : static_cast<uint8_t>(high & 0x3F));
  card.out(DATA_OUT_PORT, 0x00);
  card.out(CONTROL_PORT, kControlProgramIdle);
  card.out(CONTROL_PORT, kControlProgramPulse);
  clock.wait(counts);
  card.out(CONTROL_PORT, kControlProgramIdle);
  card.out(CONTROL_PORT, kControlRead);
  const uint8_t value = card.in(DATA_IN_PORT);
  card.out(CONTROL_PORT, kControlIdle);
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::FuzzInput in(data, size);
  const uint32_t address = in.u32();
  const uint32_t counts = in.u32() & 0xFFFFF;
  const std::string text(in.rest());

  Result<ChipOptions> parsed = parse_chip_options(text);
  if (!parsed) {
    if (!fuzz::one_line(parsed.error()))
      fuzz::fail("a bad part's message is not one line", parsed.error());
    return 0;
  }
  const ChipOptions chip = std::move(parsed).value();
  check_part(chip);

  // The type is taken in either case.
  std::string lower = text;
  for (std::size_t i = 0; i < lower.size() && lower[i] != ','; ++i)
    lower[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(lower[i])));
  const Result<ChipOptions> lowered = parse_chip_options(lower);
  if (!lowered) fuzz::fail("the type in lower case is refused", lowered.error());
  const ChipOptions& again = lowered.value();
  if (again.name != chip.name || again.rules.size() != chip.rules.size())
    fuzz::fail("the type in lower case gives another part");

  // A stuck address line moves the pulse to another cell; a stuck data line keeps its bit.
  const uint32_t driven = address & (chip.size - 1);
  const uint32_t cell = (driven & ~chip.address_low) | chip.address_high;
  if (cell >= chip.size) fuzz::fail("a stuck address line outside the part");
  const std::optional<uint32_t> need = expected_need(chip, cell);
  if (chip.needed_at(cell) != need) fuzz::fail("a cell needs other than its rules say");

  VirtualClock clock;
  SimCard card(chip, clock);
  const uint8_t read = pulse_and_read(card, clock, driven, counts);
  const uint8_t at_part = chip.data_high;  // 0x00 on the data port, as the socket passes it
  const uint8_t held = need && counts >= *need ? at_part : 0xFF;
  const auto expected = static_cast<uint8_t>((held & ~chip.data_low) | chip.data_high);
  // A flaky bit reads at random, unless the socket holds its line.
  const auto steady =
      static_cast<uint8_t>(~(chip.flaky_bits_at(cell) & ~(chip.data_low | chip.data_high)));
  if (((read ^ expected) & steady) != 0) fuzz::fail("the cell programmed against its pulse time");
  if (chip.seed) {
    VirtualClock twin_clock;
    SimCard again_card(chip, twin_clock);
    if (pulse_and_read(again_card, twin_clock, driven, counts) != read)
      fuzz::fail("the same seed gave another read");
  }
  return 0;
}
