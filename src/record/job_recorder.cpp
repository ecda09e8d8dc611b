/*
 * Makes a finished JobRecord out of an operation and hands it to the sinks. operation_begins
 * starts the decoder and notes the clock's running totals; operation_ends takes the decoder's
 * record, fills in what the decoder cannot know (times, card, image, a break-off) and passes it to
 * deliver. From there it goes to the sinks at once, or waits in held_ until release. Between
 * begin_one_map and end_one_map the programming passes share one cell map, so such a record is
 * kept back until the next one, or the end, shows whether it was the last.
 */
#include <utility>

#include "common/eprom_types.h"
#include "device/ports.h"
#include "record/job_record.h"
#include "record/record_decoder.h"

namespace eprom {

namespace {

// 0x5100 (20736) counts are taken as 50 ms, so one count is about 2.41 microseconds.
constexpr double kNominalSecondsPerCount = 0.050 / 0x5100;

void add_unstable(JobRecord& r, uint32_t reads, std::vector<UnstableMark> cells) {
  // The marks and the count are made before the list is cut to kFirstCells, so both cover cells
  // that the list leaves out. An address past the map, or any address when the map is empty, is
  // skipped.
  for (const UnstableMark& cell : cells)
    if (cell.address < r.cells.size()) r.cells[cell.address] = CellState::kUnstable;
  UnstableCells unstable;
  unstable.reads = reads;
  unstable.count = static_cast<uint32_t>(cells.size());
  if (cells.size() > UnstableCells::kFirstCells) cells.resize(UnstableCells::kFirstCells);
  unstable.first = std::move(cells);
  r.unstable = std::move(unstable);
}

}  // namespace

JobRecorder::JobRecorder(const Program& prog, Setup setup)
    : prog_(prog), setup_(std::move(setup)), decoder_(std::make_shared<RecordDecoder>()) {}

// The joined map goes first, so that a recorder still holding can put it in held_ before release
// empties that. An operation still under way is stopped without a record.
JobRecorder::~JobRecorder() {
  end_one_map();
  release(std::nullopt);
  if (bus_ != nullptr) bus_->remove_read_hook(decoder_.get());
  if (clock_ != nullptr) clock_->remove_watcher(*decoder_);
  decoder_->stop();
}

void JobRecorder::attach(PortBus& bus, ObservedClock& clock) {
  bus_ = &bus;
  clock_ = &clock;
  // The decoder hears the card's data reads itself and the bus keeps the writes in its latch;
  // the clock keeps the tally of the waits, and the decoder hears them one by one only in an
  // operation that may pulse (operation_begins).
  bus.add_read_hook(DATA_IN_PORT, *decoder_);
  decoder_->listen_to(bus.keep_latch(kCardFirstPort));
}

void JobRecorder::port_out(uint16_t port, uint8_t value) { decoder_->port_out(port, value); }
void JobRecorder::port_in(uint16_t port, uint8_t value) { decoder_->port_in(port, value); }
void JobRecorder::wait(uint32_t counts) { decoder_->wait(counts); }

OperationContext JobRecorder::context(const Program& prog, Operation operation) {
  OperationContext c;
  c.operation = operation;
  c.type = type_name(eprom_type(prog.P.ROM_TYPE));
  // ROM_SIZE counts pages of 256 bytes less one: 0x1F gives 0x20 * 256 = 0x2000 cells.
  c.part_size = (static_cast<uint32_t>(prog.P.ROM_SIZE) + 1) * 256;
  c.pin27_is_a14 = pin27_is_a14(prog.P.ROM_SIZE);
  c.algorithm = prog.P.ALG_TYPE == kIntelligent ? "Intelligent" : "Standard";
  c.range = byte_count(prog.P.BUFSIZE);
  // A view, not a copy: bytes loaded into the buffer during the operation are what end() digests.
  c.buffer = prog.BUFFER;
  return c;
}

void JobRecorder::operation_begins(Operation operation) {
  if (decoder_->active()) operation_ends();
  started_ = setup_.now();
  // An image or unstable cells noted before this point are dropped: both must be told between the
  // beginning and the end.
  operation_image_.reset();
  unstable_.reset();
  decoder_->begin(context(prog_, operation));
  if (clock_ != nullptr) {
    counts_at_begin_ = clock_->counts_waited();
    waits_at_begin_ = clock_->waits();
    clock_->remove_watcher(*decoder_);
    if (decoder_->watches_waits()) clock_->add_watcher(*decoder_);
  }
}

void JobRecorder::operation_ends() {
  if (!decoder_->active()) return;
  if (clock_ != nullptr) {
    clock_->remove_watcher(*decoder_);
    // Told before end(), which copies the count and may call an operation with no wait and no read
    // abandoned.
    decoder_->waited(clock_->counts_waited() - counts_at_begin_, clock_->waits() - waits_at_begin_);
  }
  JobRecord r = decoder_->end(byte_count(prog_.P.BUFSIZE));
  r.invocation = setup_.invocation;
  r.sequence = ++sequence_;
  r.part = part_;
  r.card = setup_.card;
  r.started = started_;
  r.ended = setup_.now();
  r.wall_seconds = std::chrono::duration<double>(r.ended - r.started).count();
  r.wait_seconds = static_cast<double>(r.wait_counts) * kNominalSecondsPerCount;
  if (r.pulses)
    r.pulses->seconds = static_cast<double>(r.pulses->counts) * setup_.seconds_per_count;
  if (clock_ != nullptr && !timing_told_) {
    r.timing = clock_->timing_note();
    timing_told_ = !r.timing.empty();
  }
  r.image = operation_image_ ? operation_image_ : run_image_;
  // Needs r.image, and stands before the break-off so that a break-off's own outcome and reason
  // win.
  tell_what_was_not_done(r);
  if (broken_off_) {
    r.outcome = Outcome::kAbandoned;
    r.reason = std::move(*broken_off_);
    broken_off_.reset();
  }
  r.layout = layout_;
  if (unstable_) add_unstable(r, unstable_->first, std::move(unstable_->second));
  unstable_.reset();
  last_ = std::move(r);
  // Of three programming passes the first two are delivered without cells, each when the next one
  // ends, and the third carries the joined map once end_one_map runs. last_ keeps the pass's own
  // cells.
  if (one_map_ && last_->pass == "programming") {
    // Its cells join the map; the pass before goes out without one.
    if (one_map_cells_.empty()) one_map_cells_.assign(last_->cells.size(), CellState::kUntouched);
    for (std::size_t a = 0; a < last_->cells.size() && a < one_map_cells_.size(); ++a)
      if (last_->cells[a] != CellState::kUntouched) one_map_cells_[a] = last_->cells[a];
    if (one_map_last_) deliver(*one_map_last_);
    one_map_last_ = *last_;
    one_map_last_->cells.clear();
    return;
  }
  deliver(*last_);
}

void JobRecorder::broken_off(const std::string& reason) {
  if (decoder_->active()) {
    broken_off_ = reason;
    // Before operation_ends, or end() would close the open byte as failed.
    decoder_->leave_byte_unfinished();
    operation_ends();
  }
  end_one_map();
  if (holding_) release(std::nullopt);
}

void JobRecorder::begin_one_map(const std::vector<std::pair<uint32_t, uint32_t>>& held) {
  end_one_map();
  one_map_ = true;
  one_map_held_ = held;
}

void JobRecorder::end_one_map() {
  if (!one_map_) return;
  one_map_ = false;
  if (one_map_last_) {
    // Ranges include their last address: 0x100 to 0x1FF covers 256 cells, and those that a pass
    // did reach keep their state.
    for (const auto& [first, last] : one_map_held_)
      for (std::size_t a = first; a <= last && a < one_map_cells_.size(); ++a)
        if (one_map_cells_[a] == CellState::kUntouched) one_map_cells_[a] = CellState::kHeld;
    one_map_last_->cells = std::move(one_map_cells_);
    deliver(*one_map_last_);
  }
  one_map_last_.reset();
  one_map_cells_.clear();
  one_map_held_.clear();
}

void JobRecorder::deliver(const JobRecord& record) {
  if (holding_) {
    HeldRecord& held = held_.emplace_back();
    held.record = record;
    // Packs the map into (length, state) runs: 8192 erased cells make the one run (8192, kErased).
    // Without contents, neighbouring erased, zero and data cells all become kRead and fall into
    // one run.
    const auto take_runs = [&](bool contents) {
      held.cell_runs.clear();
      for (CellState cell : held.record.cells) {
        if (!contents &&
            (cell == CellState::kErased || cell == CellState::kZero || cell == CellState::kData))
          cell = CellState::kRead;
        if (held.cell_runs.empty() || held.cell_runs.back().second != cell)
          held.cell_runs.emplace_back(0, cell);
        ++held.cell_runs.back().first;
      }
    };
    take_runs(true);
    // What the cells held takes a run for each change of byte: past kMostHeldRuns in all (a
    // repeat read's hundred maps), a held map shows the cells read, the unstable ones marked.
    if (held_runs_ + held.cell_runs.size() > kMostHeldRuns) take_runs(false);
    held.cell_runs.shrink_to_fit();
    held_runs_ += held.cell_runs.size();
    // Swapped with an empty vector because clear() would keep the memory; the cells had to stay
    // until here for a second take_runs.
    std::vector<CellState>().swap(held.record.cells);
    return;
  }
  for (const Sink& sink : sinks_) sink(record);
}

void JobRecorder::tell_what_was_not_done(JobRecord& r) const {
  // The type and algorithm screens say in PARMS when they were left without a choice.
  if ((r.key == 's' || r.key == 'a') && prog_.P.outcome.outcome == Outcome::kAbandoned) {
    r.outcome = Outcome::kAbandoned;
    r.reason = r.key == 's' ? "no type chosen: the key was no type's" : "no algorithm chosen";
  }
  // A load that read no byte programs nothing: the file was empty, not the job abandoned.
  if (r.outcome == Outcome::kAbandoned && r.image && r.image->use == ImageNote::Use::kRead &&
      r.image->bytes == 0 && !r.pulses) {
    r.outcome = Outcome::kFileError;
    r.reason = "the file " + r.image->file + " is empty: nothing was loaded or programmed";
  }
}

// Goes with the operation under way and outranks the run's image, which stays for later operations
// until replaced.
void JobRecorder::operation_image(ImageNote image) { operation_image_ = std::move(image); }
void JobRecorder::run_image(ImageNote image) { run_image_ = std::move(image); }

void JobRecorder::hold() { holding_ = true; }

void JobRecorder::release(const std::optional<ImageNote>& image) {
  holding_ = false;
  // The catalogue goes with the last record held, and is dropped when none is.
  if (catalogue_ && !held_.empty()) held_.back().record.catalogue = std::move(catalogue_);
  catalogue_.reset();
  for (HeldRecord& held : held_) {
    JobRecord& r = held.record;
    for (const auto& [length, cell] : held.cell_runs) r.cells.insert(r.cells.end(), length, cell);
    std::vector<std::pair<uint32_t, CellState>>().swap(held.cell_runs);
    if (image) r.image = image;
    for (const Sink& sink : sinks_) sink(r);
    std::vector<CellState>().swap(r.cells);
  }
  held_.clear();
  held_runs_ = 0;
}

void JobRecorder::note_unstable(uint32_t reads, std::vector<UnstableMark> cells) {
  unstable_.emplace(reads, std::move(cells));
}

void JobRecorder::file_fault(FileFault fault) { decoder_->file_fault(std::move(fault)); }
void JobRecorder::printer_fault(PrinterFault fault) { decoder_->printer_fault(std::move(fault)); }

void JobRecorder::add_sink(Sink sink) { sinks_.push_back(std::move(sink)); }

// Null until an operation has ended; the record pointed to is overwritten when the next one ends.
const JobRecord* JobRecorder::last() const { return last_ ? &*last_ : nullptr; }

}  // namespace eprom
