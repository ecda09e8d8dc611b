#pragma once
// Reads one operation's record off what the card saw: each port access and counted wait in
// order, between the operation's beginning and its end. The same traffic always gives the same
// record, so a recorded run can be replayed into a decoder of its own.
//
// The card's states that matter (control port bits: 0 chip select, 1 output enable, both
// active low; 2 the programming supply):
//   - a read cycle is a read of DATA_IN_PORT with the part selected, its outputs on and the
//     supply off;
//   - a program pulse is the first counted wait after CONTROL_PORT is set to "programming,
//     selected" (the waits after it, up to the read-back, are settling);
//   - a read-back is a read of DATA_IN_PORT with the supply on and the outputs on; it ends the
//     byte when it gives the byte on DATA_OUT_PORT. A byte whose last read-back differs when
//     the next byte is pulsed (a new write to DATA_OUT_PORT, or another address), or when the
//     operation ends, was given up.
//
// Only reads and waits need deciding on; the writes are kept in a latch of the card's ports,
// which the bus can fill itself (latch()) so that a write costs the decoder nothing.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/operation.h"
#include "device/ports.h"
#include "platform/clock.h"
#include "record/job_record.h"

namespace eprom {

// What the decoder is told when an operation begins: the program's selections at that moment
// and the buffer, which it only reads.
struct OperationContext {
  Operation operation = Operation::kEpromToBuf;
  std::string type;
  uint32_t part_size = 0x2000;  // cells of the selected part
  bool pin27_is_a14 = false;    // else bit 6 of ADDR_HI_PORT is the program pin, not an address
  std::string algorithm;
  uint32_t range = 0;  // BUFSIZE as a byte count
  std::span<const uint8_t> buffer;
};

static_assert(ADDR_HI_PORT == ADDR_LO_PORT + 1, "a read takes both address ports at once");

// Attached to the bus itself, so that each access costs one call.
class RecordDecoder final : public PortObserver, public WaitWatcher {
 public:
  RecordDecoder() { listen_to(latch_); }
  RecordDecoder(const RecordDecoder&) = delete;  // it may look at its own latch
  RecordDecoder& operator=(const RecordDecoder&) = delete;

  void begin(const OperationContext& context);
  bool active() const { return active_; }
  // Drops the operation under way, unrecorded: nothing is heard after it.
  void stop() { active_ = false; }
  // The operation was broken off: the byte being pulsed then was not given up, only left
  // unfinished, and end() does not count it as failed.
  void leave_byte_unfinished() { byte_.open = false; }

  // Writes go into the decoder's own latch, unless it reads the bus's (listen_to).
  void port_out(uint16_t port, uint8_t value) override { latch_.write(port, value); }
  // Inline, as wait(): it runs at every read of the card. A read cycle is only noted here; what
  // it makes of the cell is worked out with the others (apply_reads).
  void port_in(uint16_t number, uint8_t value) override {
    if (number == DATA_IN_PORT) port_read(value);
  }
  // A read of DATA_IN_PORT; live, the bus calls it directly (add_read_hook). A read cycle is
  // kept as the address lines stood and the byte read, in two arrays that end() takes as they
  // are: the address's mask and the cell's comparison wait for apply_reads.
  void port_read(uint8_t value) {
    const uint8_t control = *control_;
    if ((control & (kControlDeselectBit | kControlOutputsOffBit)) != 0 || !active_)
      return;  // the bus floats, or no operation is under way
    if ((control & kControlSupplyBit) != 0) {
      read_back(value);
      return;
    }
    if (reads_ == room_) {
      take_making_room(value);
      return;
    }
    addresses_[reads_] = static_cast<uint16_t>((addr_lo_[1] << 8) | addr_lo_[0]);
    values_[reads_] = value;
    ++reads_;
  }
  // Live on a bus: add_read_hook(DATA_IN_PORT, decoder), listen_to(bus.keep_latch(...)).
  void listen_to(const PortLatch& latch) {
    source_ = &latch;
    control_ = &latch.value[CONTROL_PORT - latch.first];
    control_writes_ = &latch.writes[CONTROL_PORT - latch.first];
    addr_lo_ = &latch.value[ADDR_LO_PORT - latch.first];  // ADDR_HI_PORT next to it
  }
  // A counted wait, heard and tallied one at a time (a replay).
  void wait(uint32_t counts) {
    if (!active_) return;
    wait_counts_ += counts;
    touched_ = true;
    counted_wait(counts);
  }
  // Live, a clock keeps the tally (waited()); the decoder hears each wait only where it may be
  // a program pulse, in an operation that is not one of the passes that only read the part.
  bool watches_waits() const { return !reads_only_; }
  void counted_wait(uint32_t counts) override {
    if ((*control_ & kSocketBits) == kPulseState && *control_writes_ != pulsed_at_control_write_) {
      pulsed_at_control_write_ = *control_writes_;
      pulse(counts);
    }
  }
  // The waits of the operation, from the clock's running total, told before end().
  void waited(uint64_t counts, uint64_t waits) {
    if (!active_) return;
    wait_counts_ += counts;
    if (waits > 0) touched_ = true;
  }
  void file_fault(FileFault fault);
  void printer_fault(PrinterFault fault);

  // The record of the operation; `range_after` is BUFSIZE as a byte count when it has ended (a
  // load changes it). Sequence, card, times and pulse seconds are the caller's to fill.
  JobRecord end(uint32_t range_after);

 private:
  static constexpr uint8_t kSocketBits = 0x07;  // chip select, output enable, supply
  static constexpr uint8_t kPulseState = kControlProgramPulse;  // supply on, outputs off, selected
  enum class Compare { kNone, kBuffer, kBlank };
  struct Byte {
    bool open = false;
    uint32_t address = 0;
    uint32_t data_writes = 0;  // the write to DATA_OUT_PORT that put the byte there
    uint8_t wanted = 0;
    uint32_t pulses = 0;
    bool read_back = false;
    uint8_t last = 0;
  };

  uint16_t card_address() const {
    return static_cast<uint16_t>(((addr_lo_[1] & high_mask_) << 8) | addr_lo_[0]);
  }
  // The reads taken so far, their addresses as the card saw them once apply_reads has run.
  std::span<const uint16_t> read_addresses() const {
    return std::span<const uint16_t>(read_addresses_).first(reads_);
  }
  std::span<const uint8_t> read_values() const {
    return std::span<const uint8_t>(read_values_).first(reads_);
  }
  // More room for reads than the range (a pass that reads some cells more than once), then the
  // read cycle that found none.
  [[gnu::noinline]] void take_making_room(uint8_t value);
  void make_room(std::size_t reads);
  // Gives the cells of the reads from `from` on at once where they allow it; false otherwise.
  bool fill_in_order(std::size_t from);
  // Gives the read cycles not yet looked at their cells and their comparison, in order: done
  // before anything else marks a cell, and at the end.
  void apply_reads() {
    if (applied_ != reads_) apply_new_reads();
  }
  void apply_new_reads();
  [[gnu::noinline]] void note_mismatch(uint16_t address, uint8_t part, uint8_t wanted);
  void close_byte();
  void read_back(uint8_t value);
  void pulse(uint32_t counts);
  // A pass that only read: each cell read as it should be shows what it held.
  void show_contents();
  // The cells of the map that needed 2 pulses or more, or were given up on, as ranges.
  std::vector<HardRange> hard_ranges() const;
  void diagnose(JobRecord& record) const;
  void diagnose_mismatches(JobRecord& record) const;
  void diagnose_read(JobRecord& record) const;

  // Clears what the last operation left, keeping the room it took.
  void reset();

  bool active_ = false;
  OperationContext context_;
  PassKind pass_ = PassKind::kNone;  // the operation's, from the table of operations
  bool reads_only_ = false;          // a read, listing, blank check or verify: no pulses
  Compare compare_ = Compare::kNone;

  uint8_t port(uint16_t number) const { return source_->value[number - source_->first]; }
  uint32_t writes(uint16_t number) const { return source_->writes[number - source_->first]; }

  PortLatch latch_{kCardFirstPort};
  const PortLatch* source_ = &latch_;
  // The places in the latch that every access looks at.
  const uint8_t* control_ = nullptr;
  const uint32_t* control_writes_ = nullptr;
  const uint8_t* addr_lo_ = nullptr;
  uint8_t high_mask_ = 0xFF;  // ADDR_HI_PORT's address bits for the part
  uint32_t pulsed_at_control_write_ = 0;
  bool touched_ = false;  // the part was driven beyond a reset: a wait or a read

  Byte byte_;
  std::vector<AddressPulses> programmed_;  // every byte pulsed, in order
  std::optional<uint32_t> first_pulsed_;
  PulseSummary pulses_;
  bool any_pulse_ = false;
  std::optional<ProgramFailure> failure_;

  // Every read cycle, in order: the address lines as they stood (apply_reads masks them to
  // the card's address) and the byte read; reads_ of them so far.
  std::vector<uint16_t> read_addresses_;
  std::vector<uint8_t> read_values_;
  uint16_t* addresses_ = nullptr;  // their data, as the bus's reads fill them
  uint8_t* values_ = nullptr;
  std::size_t room_ = 0;
  std::size_t reads_ = 0;
  std::size_t applied_ = 0;  // reads given their cells so far
  Mismatches mismatches_;

  std::vector<CellState> cells_;
  bool any_cell_ = false;  // the operation reached a cell of the part
  uint64_t wait_counts_ = 0;
  std::optional<FileFault> file_;
  std::optional<PrinterFault> printer_;
};

// Digests of an image as programmer tools and EPROM labels give them.
uint32_t crc32_of(std::span<const uint8_t> bytes);
uint16_t sum16_of(std::span<const uint8_t> bytes);

}  // namespace eprom
