/*
 * Every port write comes in through out(), which stores it in one of four registers, and the
 * part's address, data and pulse state are worked out afresh from those registers. While a pulse
 * runs, a write first charges the time so far to the cell the old registers address, and only then
 * takes effect. The charge collects bit by bit until the cell's pulse time is reached and the bit
 * falls to 0 in the contents, which in() reads back through flaky cells and stuck data lines.
 * Writes outside a pulse take the short way, without asking the clock.
 */
#include "sim/sim_card.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <utility>

namespace eprom {

namespace {

constexpr uint16_t kAddrLo = 0x314;
constexpr uint16_t kAddrHi = 0x315;
constexpr uint16_t kDataOut = 0x316;
constexpr uint16_t kControl = 0x317;
constexpr uint16_t kDataIn = 0x318;

constexpr uint8_t kChipDeselect = 0x01;
constexpr uint8_t kOutputsOff = 0x02;
constexpr uint8_t kSupply = 0x04;
constexpr uint8_t kProgramPin = 0x40;
constexpr uint8_t kFixtureStrobe = 0x10;
constexpr uint8_t kFixtureHighLines = 0x07;  // A8-A10

constexpr uint8_t kIdle = 0x03;
constexpr uint8_t kFixtureWaiting = 0x18;
constexpr uint8_t kFloatingBus = 0xFF;

uint32_t seed_of(const ChipOptions& chip) {
  if (chip.seed) return *chip.seed;
  std::random_device device;
  return device();
}

}  // namespace

// The seed is taken from chip_, not from the parameter, which has been moved from by then; this
// needs chip_ declared before random_.
SimCard::SimCard(ChipOptions chip, const Clock& clock)
    : chip_(std::move(chip)), clock_(clock), random_(seed_of(chip_)) {
  if (!chip_.flaky.empty()) {
    flaky_.assign(chip_.size, 0);
    for (const ChipOptions::FlakyRule& rule : chip_.flaky)
      for (uint32_t address = rule.first; address <= rule.last && address < chip_.size; ++address)
        flaky_[address] = static_cast<uint8_t>(flaky_[address] | rule.bits);
  }
  fixture_.fill(0xFF);
  erase();
  // erase() goes through insert(), which marks the part as changed; a new card must not report
  // that.
  changed_ = false;
}

void SimCard::insert(const std::vector<uint8_t>& contents) {
  if (contents.size() != chip_.size) throw std::invalid_argument("part image of the wrong size");
  contents_ = contents;
  // Pulse time belongs to the old part; kept, it would program the new one too early.
  charge_.clear();
  changed_ = true;
}

bool SimCard::take_changed() { return std::exchange(changed_, false); }

uint32_t SimCard::address() const {
  // The mask works because a part's size is a power of two: for 0x2000 bytes, 0x3510 becomes
  // 0x1510.
  const uint32_t driven = ((static_cast<uint32_t>(addr_hi_) << 8) | addr_lo_) & (chip_.size - 1);
  return (driven & ~chip_.address_low) | chip_.address_high;
}

uint8_t SimCard::data_at_part() const {
  return static_cast<uint8_t>((data_out_ & ~chip_.data_low) | chip_.data_high);
}

bool SimCard::pulsing() const {
  if ((control_ & (kSupply | kOutputsOff | kChipDeselect)) != (kSupply | kOutputsOff)) return false;
  return chip_.pin27_is_a14 || (addr_hi_ & kProgramPin) == 0;
}

void SimCard::charge(uint32_t address, uint64_t counts) {
  const std::optional<uint32_t> needed = chip_.needed_at(address);
  if (!needed || counts == 0) return;
  uint8_t& cell = contents_[address];
  // Made at the first pulse: 2 MB for a 27512, which a part only read never needs.
  if (charge_.empty()) charge_.assign(contents_.size() * 8, 0);
  const uint8_t data = data_at_part();
  for (unsigned bit = 0; bit < 8; ++bit) {
    const auto mask = static_cast<uint8_t>(1u << bit);
    if ((data & mask) != 0 || (cell & mask) == 0) continue;
    uint32_t& had = charge_[address * 8 + bit];
    // The sum is made in 64 bits and held at the 32-bit maximum, so a long pulse cannot wrap to a
    // small charge. With 324 counts needed, pulses of 200 and 124 clear the bit.
    had = static_cast<uint32_t>(
        std::min<uint64_t>(had + counts, std::numeric_limits<uint32_t>::max()));
    if (had >= *needed) {
      cell = static_cast<uint8_t>(cell & ~mask);
      changed_ = true;
    }
  }
}

uint8_t SimCard::in(uint16_t port) {
  if (port != kDataIn) return kFloatingBus;  // the other ports are write-only
  if ((control_ & (kChipDeselect | kOutputsOff)) != 0) return kFloatingBus;
  const uint32_t cell = address();
  uint8_t value = contents_[cell];
  if (!flaky_.empty() && flaky_[cell] != 0) {
    const uint8_t bits = flaky_[cell];
    value = static_cast<uint8_t>((value & ~bits) | (random_() & bits));
  }
  // Stuck lines come last, so they also override a flaky bit.
  return static_cast<uint8_t>((value & ~chip_.data_low) | chip_.data_high);
}

void SimCard::tell_control(uint8_t value) {
  if (value == kIdle && on_idle) on_idle();
  if (value == kFixtureWaiting && on_fixture_filled) on_fixture_filled();
}

void SimCard::start_pulse() { pulse_since_ = clock_.now(); }

void SimCard::write(uint16_t port, uint8_t value) {
  switch (port) {
    case kAddrLo: addr_lo_ = value; break;
    case kAddrHi:
      // The strobe must be looked at before addr_hi_ is replaced: going from 0x03 to 0x13 with
      // 0x20 in addr_lo_ stores at 0x320.
      if ((addr_hi_ & kFixtureStrobe) == 0 && (value & kFixtureStrobe) != 0)
        fixture_[((addr_hi_ & kFixtureHighLines) << 8) | addr_lo_] = data_out_;
      addr_hi_ = value;
      break;
    case kDataOut: data_out_ = value; break;
    case kControl: control_ = value; break;
    default: break;
  }
  const bool was_pulsing = pulsing_;
  pulsing_ = pulsing();
  // Neither the idle card nor the waiting fixture pulses.
  if (pulsing_) {
    // A pulse that goes on keeps the start that write_in_pulse has just set.
    if (!was_pulsing) start_pulse();
  } else if (port == kControl && (value == kIdle || value == kFixtureWaiting)) {
    tell_control(value);
  }
}

void SimCard::write_in_pulse(uint16_t port, uint8_t value) {
  // The pulse so far goes to the cell it was at before the write changes anything.
  const uint64_t now = clock_.now();
  charge(address(), now - pulse_since_);
  pulse_since_ = now;
  write(port, value);
}

void SimCard::out(uint16_t port, uint8_t value) {
  // The clock moves only at waits: the time is looked up where a pulse needs it.
  if (pulsing_) [[unlikely]] {
    write_in_pulse(port, value);
    return;
  }
  write(port, value);
}

}  // namespace eprom
