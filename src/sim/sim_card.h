#pragma once
// A model of the programmer card on the port bus, as the program relies on it: a 28-pin EPROM
// in the socket and the MC68701 fixture's 2 KB memory behind the same ports.
//
// The socket: CONTROL_PORT bit 0 is chip select and bit 1 output enable (both active low), bit
// 2 the programming supply. The part drives DATA_IN_PORT only when selected with its outputs
// on; otherwise the bus floats and reads 0xFF. The part sees only its own address lines (A0 up
// to A12, A13, A14 or A15; A14 on bit 6 of ADDR_HI_PORT where pin 27 is A14), so a part smaller
// than the type the program drives shows mirror images and a larger one a single window.
//
// A program pulse lasts while the supply is on, the part selected and its outputs off, and, on
// a part with a program pin, that pin (bit 6 of ADDR_HI_PORT) low. Its length in clock counts
// is measured between port writes and charged to the addressed cell: each bit that is 1 in the
// cell and 0 on DATA_OUT_PORT turns to 0 once it has had the cell's pulse time in all. Nothing
// turns a 0 back into 1.
//
// A stuck socket line (--chip stuck=...) holds a data or address pin of the part at 0 or 1
// for reads and pulses alike; the fixture's lines are not affected. A flaky cell (--chip
// flaky=...) gives its flaky bits from the card's random source at every read of the data
// port; the source draws only there, so a seed and the same port traffic give the same reads.
//
// The fixture stores DATA_OUT_PORT on each rising edge of its write strobe (bit 4 of
// ADDR_HI_PORT), at A0-A10 as they stood while the strobe was low. Bit 4 is A12 at the socket,
// so socket work strobes it too, as it would a fixture left connected; a transfer writes every
// address it covers afresh.

#include <array>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "platform/clock.h"
#include "platform/port_bus.h"
#include "sim/chip_options.h"

namespace eprom {

inline constexpr std::size_t kFixtureBytes = 0x800;

class SimCard final : public PortDevice {
 public:
  SimCard(ChipOptions chip, const Clock& clock);

  uint8_t in(uint16_t port) override;
  void out(uint16_t port, uint8_t value) override;

  const ChipOptions& chip() const { return chip_; }
  // The part's contents, one byte per cell.
  const std::vector<uint8_t>& contents() const { return contents_; }
  // A new part of the same type with these contents (as long as the part); 0xFF: erased.
  void insert(const std::vector<uint8_t>& contents);
  void erase() { insert(std::vector<uint8_t>(chip_.size, 0xFF)); }
  // True once a cell has changed since the last call.
  bool take_changed();

  const std::array<uint8_t, kFixtureBytes>& fixture() const { return fixture_; }

  // Called after CONTROL_PORT is written 0x03 (the card idle) and 0x18 (the fixture waiting
  // for its supply, after a transfer).
  std::function<void()> on_idle;
  std::function<void()> on_fixture_filled;

 private:
  bool pulsing() const;
  void tell_control(uint8_t value);
  // A write to one of the card's ports; write_in_pulse first charges the pulse so far.
  [[gnu::always_inline]] inline void write(uint16_t port, uint8_t value);
  [[gnu::noinline]] void write_in_pulse(uint16_t port, uint8_t value);
  [[gnu::noinline]] void start_pulse();
  // The address and the data as the part's pins get them, through any stuck socket line.
  uint32_t address() const;
  uint8_t data_at_part() const;
  void charge(uint32_t address, uint64_t counts);

  ChipOptions chip_;
  const Clock& clock_;
  std::vector<uint8_t> contents_;
  std::vector<uint8_t> flaky_;  // the flaky bits of each cell; empty: no cell is flaky
  std::mt19937 random_;
  std::vector<uint32_t> charge_;  // pulse time each bit has had, 8 per cell; empty: none yet
  bool changed_ = false;
  std::array<uint8_t, kFixtureBytes> fixture_;
  uint8_t addr_lo_ = 0, addr_hi_ = 0, data_out_ = 0, control_ = 0x03;
  bool pulsing_ = false;  // pulsing(), as the last write left it
  uint64_t pulse_since_ = 0;
};

}  // namespace eprom
