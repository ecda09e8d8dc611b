// The cells and mismatches a reading pass's record gives, for reads as the card gives them: in
// address order or not, from 0 or from above, through the program pin's bit of a 2764, past
// the buffer's end, every one as wanted or one not. The record must not depend on which of
// these it can work off at once.

#include <gtest/gtest.h>

#include <vector>

#include "device/ports.h"
#include "record/job_record.h"
#include "record/record_decoder.h"

namespace eprom::testing {
namespace {

struct Read {
  uint16_t address;  // as the address ports give it, program pin included
  uint8_t value;
};

struct Case {
  const char* what;
  char key;  // 'm' read, 'v' verify, 'b' blank check
  uint32_t part_size;
  bool pin27_is_a14;
  uint32_t buffer_size;
  std::vector<Read> reads;
};

std::vector<Read> in_order(uint16_t first, uint16_t count, uint16_t pin_bits,
                           uint8_t (*value)(uint16_t)) {
  std::vector<Read> reads;
  for (uint16_t a = first; a < first + count; ++a)
    reads.push_back({static_cast<uint16_t>(a | pin_bits), value(a)});
  return reads;
}

uint8_t buffer_byte(uint16_t a) { return static_cast<uint8_t>(a * 7 + 3); }

TEST(ReadCells, EachReadGivesItsCellAndEachDifferenceItsMismatch) {
  const auto blank = [](uint16_t) -> uint8_t { return 0xFF; };
  const auto wanted = [](uint16_t a) -> uint8_t { return buffer_byte(a); };
  std::vector<Case> cases = {
      {"a read from 0", 'm', 0x2000, false, 0x2000,
       in_order(0, 0x2000, kProgramPinBit << 8, wanted)},
      {"a read from above 0", 'm', 0x10000, true, 0x10000, in_order(0x1230, 0x300, 0, wanted)},
      {"a verify, every cell as wanted", 'v', 0x2000, false, 0x2000,
       in_order(0, 0x2000, kProgramPinBit << 8, wanted)},
      {"a verify past the buffer's end", 'v', 0x8000, true, 0x100, in_order(0, 0x200, 0, blank)},
      {"a blank check of an erased part", 'b', 0x8000, true, 0x8000, in_order(0, 0x8000, 0, blank)},
  };
  Case one_off{"a verify with one cell off",
               'v',
               0x2000,
               false,
               0x2000,
               in_order(0, 0x2000, kProgramPinBit << 8, wanted)};
  one_off.reads[0x1234].value ^= 0x10;
  cases.push_back(one_off);
  Case not_blank{"a blank check with one cell programmed",
                 'b',
                 0x8000,
                 true,
                 0x8000,
                 in_order(0, 0x8000, 0, blank)};
  not_blank.reads[0x7FFF].value = 0x7F;
  cases.push_back(not_blank);
  Case backwards{"a verify from the top down", 'v', 0x2000, false, 0x2000, {}};
  for (int a = 0x1FFF; a >= 0; --a)
    backwards.reads.push_back({static_cast<uint16_t>(a), buffer_byte(static_cast<uint16_t>(a))});
  backwards.reads[5].value = 0;
  cases.push_back(backwards);

  for (const Case& c : cases) {
    std::vector<uint8_t> buffer(c.buffer_size);
    for (uint32_t a = 0; a < c.buffer_size; ++a) buffer[a] = buffer_byte(static_cast<uint16_t>(a));
    RecordDecoder decoder;
    OperationContext context;
    context.operation = operation_with_key(c.key)->operation;
    context.part_size = c.part_size;
    context.pin27_is_a14 = c.pin27_is_a14;
    context.range = static_cast<uint32_t>(c.reads.size());
    context.buffer = buffer;
    decoder.begin(context);
    decoder.port_out(CONTROL_PORT, kControlRead);
    // What the record should make of them, one read at a time.
    std::vector<CellState> cells(c.part_size, CellState::kUntouched);
    std::vector<MismatchCell> mismatches;
    for (const Read& read : c.reads) {
      decoder.port_out(ADDR_LO_PORT, static_cast<uint8_t>(read.address));
      decoder.port_out(ADDR_HI_PORT, static_cast<uint8_t>(read.address >> 8));
      decoder.port_in(DATA_IN_PORT, read.value);
      const auto address = static_cast<uint16_t>(
          c.pin27_is_a14 ? read.address : read.address & ~(kProgramPinBit << 8));
      const uint8_t want = c.key == 'b' || address >= buffer.size() ? 0xFF : buffer[address];
      CellState& cell = cells[address & (c.part_size - 1)];
      // A cell read as it should be shows what it held.
      const CellState held = read.value == 0xFF   ? CellState::kErased
                             : read.value == 0x00 ? CellState::kZero
                                                  : CellState::kData;
      if (c.key == 'm' || read.value == want) {
        cell = held;
      } else {
        cell = CellState::kMismatch;
        mismatches.push_back({address, read.value, want});
      }
    }
    const JobRecord r = decoder.end(context.range);
    EXPECT_EQ(r.cells, cells) << c.what;
    EXPECT_EQ(r.start, c.pin27_is_a14 ? c.reads.front().address
                                      : c.reads.front().address & ~(kProgramPinBit << 8))
        << c.what;
    if (c.key == 'm') continue;
    ASSERT_TRUE(r.mismatch) << c.what;
    ASSERT_EQ(r.mismatch->count, mismatches.size()) << c.what;
    for (std::size_t i = 0; i < mismatches.size(); ++i) {
      EXPECT_EQ(r.mismatch->first[i].address, mismatches[i].address) << c.what;
      EXPECT_EQ(r.mismatch->first[i].part, mismatches[i].part) << c.what;
      EXPECT_EQ(r.mismatch->first[i].buffer, mismatches[i].buffer) << c.what;
    }
  }
}

}  // namespace
}  // namespace eprom::testing
