/*
 * Rebuilds what an operation did to the part from the card's traffic. begin fixes the pass, the
 * address mask and the storage; after that plain reads are just stored, while pulse and read_back
 * follow the byte being programmed. apply_reads turns the stored reads into cell states and
 * mismatches, and runs before a programmed byte is marked so that cells take their states in the
 * order of the traffic. end closes what is open, picks the image for the digests, settles the
 * outcome and adds the diagnoses.
 */
#include "record/record_decoder.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "device/ports.h"
#include "record/cell_diagnosis.h"
#include "record/operation_names.h"

namespace eprom {

namespace {

// An erased EPROM cell reads as all ones; addresses past the end of the buffer are taken to want
// this byte too.
constexpr uint8_t kBlank = 0xFF;
constexpr uint32_t kCardAddresses = 0x10000;

// The passes whose record is of what the part gave, not of the buffer.
bool image_is_read(PassKind pass) {
  return pass == PassKind::kRead || pass == PassKind::kBlankCheck || pass == PassKind::kListing;
}

std::string line_name(char prefix, int bit) { return prefix + std::to_string(bit); }

}  // namespace

uint32_t crc32_of(std::span<const uint8_t> bytes) {
  uLong crc = crc32(0L, Z_NULL, 0);
  // zlib takes at most 4 GB a call; an image is at most 64 KB.
  crc = crc32(crc, bytes.data(), static_cast<uInt>(bytes.size()));
  return static_cast<uint32_t>(crc);
}

uint16_t sum16_of(std::span<const uint8_t> bytes) {
  // Eight bytes at a time, added in lanes within one word.
  constexpr uint64_t kBytes = 0x00FF00FF00FF00FFull, kPairs = 0x0000FFFF0000FFFFull;
  uint64_t sum = 0;
  std::size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    uint64_t w = 0;
    std::memcpy(&w, bytes.data() + i, sizeof w);
    // Eight bytes become four sums of at most 510, then two of at most 1020, then one of at most
    // 2040, so no lane carries into its neighbour. Byte order does not matter to a sum.
    w = (w & kBytes) + ((w >> 8) & kBytes);
    w = (w & kPairs) + ((w >> 16) & kPairs);
    sum += (w & 0xFFFFFFFFu) + (w >> 32);
  }
  for (; i < bytes.size(); ++i) sum += bytes[i];
  // Keeps the sum modulo 0x10000: 8192 bytes of 0xFF add up to 0x1FE000 and give 0xE000.
  return static_cast<uint16_t>(sum);
}

// The control write count is taken as already used, so a socket left in the pulse state gives no
// pulse until CONTROL_PORT is written again.
void RecordDecoder::reset() {
  // The latch stays: the card keeps its ports from one operation to the next.
  pulsed_at_control_write_ = writes(CONTROL_PORT);
  touched_ = false;
  byte_ = Byte{};
  programmed_.clear();
  first_pulsed_.reset();
  pulses_ = PulseSummary{};
  any_pulse_ = false;
  failure_.reset();
  reads_ = 0;
  applied_ = 0;
  mismatches_ = Mismatches{};
  any_cell_ = false;
  wait_counts_ = 0;
  file_.reset();
  printer_.reset();
}

void RecordDecoder::begin(const OperationContext& context) {
  reset();
  active_ = true;
  context_ = context;
  // part_size - 1 serves as the address mask, which needs a power of two: 0x2000 gives 0x1FFF. A
  // size that is 0, too large or no power of two becomes 64 KB.
  if (context_.part_size == 0 || !std::has_single_bit(context_.part_size) ||
      context_.part_size > kCardAddresses)
    context_.part_size = kCardAddresses;
  // All the room a pass can need is taken now: nothing is allocated inside a program pulse,
  // whose length a slow allocation would stretch on a real card.
  cells_.assign(context_.part_size, CellState::kUntouched);
  // Without A14 the program pin's level must not count as an address: with bit 6 cleared a high
  // byte of 0x5F stands for 0x1F.
  high_mask_ = context_.pin27_is_a14 ? 0xFF : static_cast<uint8_t>(~kProgramPinBit);
  if (room_ < context_.range) make_room(context_.range);
  programmed_.reserve(context_.range);
  pass_ = operation_entry(context.operation).pass;
  reads_only_ = pass_ == PassKind::kRead || pass_ == PassKind::kListing ||
                pass_ == PassKind::kBlankCheck || pass_ == PassKind::kVerify;
  compare_ = pass_ == PassKind::kVerify       ? Compare::kBuffer
             : pass_ == PassKind::kBlankCheck ? Compare::kBlank
                                              : Compare::kNone;
}

void RecordDecoder::file_fault(FileFault fault) {
  if (active_ && !file_) file_ = std::move(fault);
}

void RecordDecoder::printer_fault(PrinterFault fault) {
  if (active_ && !printer_) printer_ = std::move(fault);
}

void RecordDecoder::pulse(uint32_t counts) {
  apply_reads();
  const uint32_t address = card_address();
  // Another pulse for the same address and the same data write belongs to the same byte. A new
  // write of even an equal value starts a new byte, and the one still open is then given up.
  if (byte_.open && (byte_.address != address || byte_.data_writes != writes(DATA_OUT_PORT)))
    close_byte();
  if (!byte_.open) {
    byte_ = Byte{true, address, writes(DATA_OUT_PORT), port(DATA_OUT_PORT), 0, false, 0};
    if (!first_pulsed_) first_pulsed_ = address;
  }
  ++byte_.pulses;
  any_pulse_ = true;
  pulses_.counts += counts;
}

void RecordDecoder::read_back(uint8_t value) {
  touched_ = true;
  if (!byte_.open) return;
  apply_reads();
  byte_.read_back = true;
  byte_.last = value;
  // A wrong value leaves the byte open for another pulse; close_byte gives it up if none succeeds.
  if (value != byte_.wanted) return;
  // Cell states 1 to 15 stand for the pulse count, so 20 pulses show as 15 on the map while
  // programmed_ keeps 20.
  const uint32_t n = std::clamp<uint32_t>(byte_.pulses, 1, 15);
  ++pulses_.bytes[n];
  programmed_.push_back({byte_.address, byte_.pulses});
  any_cell_ = true;
  cells_[byte_.address & (context_.part_size - 1)] = static_cast<CellState>(n);
  byte_.open = false;
}

void RecordDecoder::close_byte() {
  if (!byte_.open) return;
  apply_reads();
  ++pulses_.failed;
  programmed_.push_back({byte_.address, byte_.pulses});
  // The first byte given up is the one reported. If it was never read back, 0xFF stands for its
  // value, which keeps diagnose from asking for an erase.
  if (!failure_)
    failure_ = ProgramFailure{byte_.address, byte_.wanted, byte_.read_back ? byte_.last : kBlank};
  any_cell_ = true;
  cells_[byte_.address & (context_.part_size - 1)] = CellState::kFailed;
  byte_.open = false;
}

void RecordDecoder::make_room(std::size_t reads) {
  // resize may move the arrays, so the raw pointers that port_read writes through are set again
  // after it; reads already taken are kept.
  read_addresses_.resize(reads);
  read_values_.resize(reads);
  addresses_ = read_addresses_.data();
  values_ = read_values_.data();
  room_ = reads;
}

void RecordDecoder::take_making_room(uint8_t value) {
  // Doubles the room, from 256 up, so the port_read that follows finds a place and does not come
  // back here.
  make_room(std::max<std::size_t>(2 * room_, 256));
  port_read(value);
}

void RecordDecoder::apply_new_reads() {
  touched_ = true;
  any_cell_ = true;
  const std::size_t from = applied_;
  applied_ = reads_;
  uint16_t* const addresses = read_addresses_.data();
  const uint8_t* const values = read_values_.data();
  CellState* const cells = cells_.data();
  const uint32_t mask = context_.part_size - 1;
  const auto card_mask = static_cast<uint16_t>((high_mask_ << 8) | 0xFF);
  // On false no cell has been marked yet, though addresses may be masked already; masking them
  // again changes nothing.
  if (fill_in_order(from)) return;
  if (compare_ == Compare::kNone) {
    for (std::size_t i = from; i < reads_; ++i) {
      addresses[i] = static_cast<uint16_t>(addresses[i] & card_mask);
      cells[addresses[i] & mask] = CellState::kRead;
    }
    return;
  }
  // One loop for each way of telling the byte wanted, so that the test is not made per cell.
  const auto compare = [&](auto wanted_at) {
    for (std::size_t i = from; i < reads_; ++i) {
      const auto address = static_cast<uint16_t>(addresses[i] & card_mask);
      addresses[i] = address;
      const uint8_t wanted = wanted_at(address);
      const bool match = values[i] == wanted;
      // A cell read twice shows the later result, while note_mismatch counts each wrong read.
      cells[address & mask] = match ? CellState::kMatch : CellState::kMismatch;
      if (!match) note_mismatch(address, values[i], wanted);
    }
  };
  const std::span<const uint8_t> buffer = context_.buffer;
  // A buffer of 64 KB or more covers any 16-bit address and needs no bound test; with a smaller
  // one, addresses past its end want 0xFF.
  if (compare_ == Compare::kBlank)
    compare([](uint16_t) { return kBlank; });
  else if (buffer.size() > 0xFFFF)
    compare([data = buffer.data()](uint16_t a) { return data[a]; });
  else
    compare([buffer](uint16_t a) { return a < buffer.size() ? buffer[a] : kBlank; });
}

// The common case at a word a cell rather than a test: reads at one address after another
// within the part, every one of them what was wanted (any byte for a plain read).
bool RecordDecoder::fill_in_order(std::size_t from) {
  const std::size_t n = reads_ - from;
  if (n == 0) return false;
  uint16_t* const addresses = read_addresses_.data() + from;
  const uint8_t* const values = read_values_.data() + from;
  const auto card_mask = static_cast<uint16_t>((high_mask_ << 8) | 0xFF);
  const auto first = static_cast<uint16_t>(addresses[0] & card_mask);
  if (first + n > context_.part_size) return false;
  // Four addresses a word: masked in place, and set against first + i, ... first + i + 3 (no
  // lane carries into the next: every address is below the part's size, 0x10000 at most).
  constexpr uint64_t kLanes = 0x0001000100010001ull;
  const uint64_t lane_mask = card_mask * kLanes;
  // From first 0x0100 the word is 0x0103010201010100, the lowest lane being the first address in
  // little-endian memory. In big-endian order a full word would differ and the cells be done one
  // by one.
  uint64_t expected = first * kLanes + 0x0003000200010000ull;
  uint64_t differ = 0;
  std::size_t i = 0;
  for (; i + 4 <= n; i += 4, expected += 4 * kLanes) {
    uint64_t word = 0;
    std::memcpy(&word, addresses + i, sizeof word);
    word &= lane_mask;
    std::memcpy(addresses + i, &word, sizeof word);
    differ |= word ^ expected;
  }
  for (; i < n; ++i) {
    addresses[i] = static_cast<uint16_t>(addresses[i] & card_mask);
    differ |= addresses[i] ^ (first + i);
  }
  if (differ != 0) return false;
  CellState state = CellState::kRead;
  if (compare_ == Compare::kBlank) {
    uint64_t all = ~uint64_t{0};
    std::size_t j = 0;
    for (; j + 8 <= n; j += 8) {
      uint64_t word = 0;
      std::memcpy(&word, values + j, sizeof word);
      all &= word;
    }
    // The ones set above the low byte let a leftover byte clear no bits but its own eight.
    for (; j < n; ++j) all &= values[j] | ~uint64_t{0xFF};
    if (all != ~uint64_t{0}) return false;
    state = CellState::kMatch;
  } else if (compare_ == Compare::kBuffer) {
    // A run past the buffer's end is left to the slower loop, which wants 0xFF there.
    if (first + n > context_.buffer.size() ||
        std::memcmp(values, context_.buffer.data() + first, n) != 0)
      return false;
    state = CellState::kMatch;
  }
  std::fill_n(cells_.begin() + first, n, state);
  return true;
}

void RecordDecoder::note_mismatch(uint16_t address, uint8_t part, uint8_t wanted) {
  if (mismatches_.first.size() < Mismatches::kFirstCells)
    mismatches_.first.push_back({address, part, wanted});
  ++mismatches_.count;
}

JobRecord RecordDecoder::end(uint32_t range_after) {
  // A byte still open now never read back right, so it counts as failed unless
  // leave_byte_unfinished closed it.
  close_byte();
  apply_reads();
  JobRecord r;
  r.key = operation_key(context_.operation);
  r.operation = operation_name(context_.operation);
  r.type = context_.type;
  r.algorithm = context_.algorithm;
  r.wait_counts = wait_counts_;

  const std::span<const uint8_t> buffer = context_.buffer;
  const auto buffer_range = [&](uint32_t count) {
    return buffer.first(std::min<std::size_t>(count, buffer.size()));
  };
  std::span<const uint8_t> image;
  if (image_is_read(pass_) && reads_ > 0) {
    image = read_values();
    r.start = read_addresses_.front();  // a command's range may start above 0
  } else {
    image = buffer_range(range_after);
    if (first_pulsed_)
      r.start = *first_pulsed_;
    else if (reads_ > 0)
      r.start = read_addresses_.front();
  }
  r.count = static_cast<uint32_t>(image.size());
  r.crc32 = crc32_of(image);
  r.sum16 = sum16_of(image);

  if (compare_ != Compare::kNone && reads_ > 0) {
    // Tells a pass that read the whole range despite mismatches from one that stopped: with a
    // range of 0x2000, 17 reads leave it false.
    mismatches_.went_on = reads_ >= context_.range;
    r.mismatch = mismatches_;
  }
  if (any_pulse_) {
    PulseSummary summary = pulses_;
    const auto harder = [](const AddressPulses& a, const AddressPulses& b) {
      return a.pulses != b.pulses ? a.pulses > b.pulses : a.address < b.address;
    };
    std::vector<AddressPulses> most(std::min(programmed_.size(), PulseSummary::kMostAddresses));
    std::partial_sort_copy(programmed_.begin(), programmed_.end(), most.begin(), most.end(),
                           harder);
    summary.most = std::move(most);
    summary.hard = hard_ranges();
    r.pulses = std::move(summary);
  }
  r.failure = failure_;
  r.file = file_;
  r.printer = printer_;

  // The first that applies wins, so a failed byte hides a file fault in the outcome, though r.file
  // still carries it. An operation with no wait and no read is abandoned, unless its pass is
  // kNone.
  if (failure_)
    r.outcome = Outcome::kFailed;
  else if (mismatches_.count > 0)
    r.outcome = Outcome::kMismatch;
  else if (file_)
    r.outcome = Outcome::kFileError;
  else if (printer_)
    r.outcome = Outcome::kPrinterNotOnLine;
  else if (pass_ != PassKind::kNone && !touched_)
    r.outcome = Outcome::kAbandoned;

  if (any_cell_) {
    // Comes after the comparison, so mismatched cells can keep their state while the matching ones
    // show contents.
    if (reads_only_) show_contents();
    r.cells = cells_;
    if (any_pulse_)
      r.pass = "programming";
    else if (compare_ == Compare::kBuffer)
      r.pass = "verify";
    else if (compare_ == Compare::kBlank)
      r.pass = "blank-check";
    else if (pass_ == PassKind::kListing)
      r.pass = "listing";
    else
      r.pass = "read";
  }
  diagnose(r);
  active_ = false;
  return r;
}

void RecordDecoder::show_contents() {
  constexpr std::array<CellState, 256> kContent = [] {
    std::array<CellState, 256> t{};
    t.fill(CellState::kData);
    t[0x00] = CellState::kZero;
    t[0xFF] = CellState::kErased;
    return t;
  }();
  const uint32_t mask = context_.part_size - 1;
  const std::span<const uint16_t> addresses = read_addresses();
  const std::span<const uint8_t> values = read_values();
  for (std::size_t i = 0; i < reads_; ++i) {
    CellState& cell = cells_[addresses[i] & mask];
    if (cell != CellState::kMismatch) cell = kContent[values[i]];
  }
}

std::vector<HardRange> RecordDecoder::hard_ranges() const {
  std::vector<HardRange> out;
  for (uint32_t a = 0; a < cells_.size(); ++a) {
    const auto state = static_cast<uint32_t>(cells_[a]);
    const bool given_up = cells_[a] == CellState::kFailed;
    // State 1 is a byte that took one pulse and is not hard; states outside 2 to 15 are no counts
    // of repeated pulses.
    if (!given_up && (state < 2 || state > 15)) continue;
    const uint32_t pulses = given_up ? 15 : state;
    // Neighbours join while both were given up or both were not: 3 pulses at 0x10 and 5 at 0x11
    // make one range with 5, and a failed cell at 0x12 starts another.
    if (!out.empty() && out.back().last + 1 == a && out.back().given_up == given_up) {
      out.back().last = a;
      out.back().pulses = std::max(out.back().pulses, pulses);
    } else {
      out.push_back({a, a, pulses, given_up});
    }
  }
  return out;
}

void RecordDecoder::diagnose(JobRecord& record) const {
  // Programming can only turn ones into zeros, so a wanted 1 that reads 0 calls for erasing:
  // wanted 0xF0, read 0x70 leaves 0x80.
  if (failure_ && (failure_->wanted & ~failure_->read_back) != 0)
    record.diagnoses.push_back({DiagnosisKind::kNeedsErasing, "", std::nullopt, 1});
  if (compare_ != Compare::kNone && mismatches_.count > 0) diagnose_mismatches(record);
  if (compare_ == Compare::kNone && reads_ > 0 && !any_pulse_) diagnose_read(record);
}

void RecordDecoder::diagnose_mismatches(JobRecord& record) const {
  CellsCompared cells;
  cells.values = read_values();
  cells.addresses = read_addresses();
  cells.wanted = context_.buffer;
  cells.against_blank = compare_ == Compare::kBlank;
  cells.part_size = context_.part_size;
  cells.range = context_.range;
  cells.mismatches = mismatches_.count;
  for (Diagnosis& d : diagnose_mismatched_cells(cells)) record.diagnoses.push_back(std::move(d));
}

void RecordDecoder::diagnose_read(JobRecord& record) const {
  const std::span<const uint8_t> bytes = read_values();
  const std::size_t n = bytes.size();
  const auto count = static_cast<uint32_t>(n);
  const auto value = [&](std::size_t i) { return bytes[i]; };
  const auto all = [&](uint8_t v) {
    return std::all_of(bytes.begin(), bytes.end(), [v](uint8_t b) { return b == v; });
  };
  if (all(kBlank)) {
    record.diagnoses.push_back({DiagnosisKind::kBlank, "", std::nullopt, count});
    return;
  }
  // Equal bytes throughout say nothing about address lines, and pairing a with a | mask stays
  // within n for a power of two.
  if (n < 2 || all(bytes[0]) || !std::has_single_bit(n)) return;
  // The passes read from address 0 upwards, so the i-th byte is the one at address i.
  for (int bit = std::countr_zero(n) - 1; bit >= 0; --bit) {
    // For 0x2000 bytes the first bit is 12: byte 0 is set against 0x1000, 1 against 0x1001 and so
    // on. If all pairs agree, line A12 makes no difference to the data.
    const std::size_t mask = std::size_t{1} << bit;
    bool same = true;
    for (std::size_t a = 0; a < n && same; ++a)
      if ((a & mask) == 0) same = value(a) == value(a | mask);
    if (same)
      record.diagnoses.push_back(
          {DiagnosisKind::kHalvesEqual, line_name('A', bit), std::nullopt, count});
  }
}

}  // namespace eprom
