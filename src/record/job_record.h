#pragma once
// The job record: what each operation did to the part, the buffer, the files and the printer,
// one record per operation. It is read off the port traffic and the clock (read cycles, program
// pulses and read-backs, decoded from the control port's states), the operation boundaries the
// dispatch tells, the faults the host's file and printer bindings report, and the buffer, which
// is only read. Nothing here writes to disk: sinks receive each finished record.

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/operation_observer.h"
#include "common/outcome.h"
#include "common/program_state.h"
#include "platform/clock.h"
#include "platform/port_bus.h"

namespace eprom {

// "ok", "abandoned", "mismatch", "failed", "file-error", "printer-not-on-line".
std::string_view outcome_name(Outcome outcome);

struct Mismatches {
  static constexpr std::size_t kFirstCells = 256;
  uint32_t count = 0;               // cells seen to differ
  std::vector<MismatchCell> first;  // the first kFirstCells of them, in address order
  bool went_on = false;             // the operator went on to the end of the range
};

struct FileFault {
  uint16_t dos_code = 0;
  std::string message;      // what the screen showed
  std::string host_reason;  // the host's own words, e.g. "No such file or directory"
};

struct PrinterFault {
  std::string reason;  // e.g. the missing directory, the command's exit status
  std::optional<int> exit_status;
};

struct AddressPulses {
  uint32_t address = 0;
  uint32_t pulses = 0;
};

// Neighbouring cells that each needed 2 pulses or more, or that were all given up on.
struct HardRange {
  uint32_t first = 0, last = 0;  // addresses, both in the range
  uint32_t pulses = 0;           // the most any cell of it needed (15 for those given up on)
  bool given_up = false;
  bool operator==(const HardRange&) const = default;
};

struct PulseSummary {
  static constexpr std::size_t kMostAddresses = 16;
  // bytes[n]: bytes that read back right after n pulses, n from 1 to 15 (bytes[0] unused).
  std::array<uint32_t, 16> bytes{};
  uint32_t failed = 0;              // bytes given up
  uint64_t counts = 0;              // pulse time in all, in counts
  double seconds = 0;               // the same in seconds of the clock in use (0 in virtual time)
  std::vector<AddressPulses> most;  // the addresses that needed most, most first, then by address
  std::vector<HardRange> hard;      // every cell that needed 2 pulses or more, in address order
};

enum class DiagnosisKind {
  kNeedsErasing,  // the buffer needs a 1 where the part holds 0: no pulse can do that
  kDataLine,      // every differing cell differs in this one data bit
  kAddressLine,   // the part reads as the buffer would with this address line held
  kBlank,         // the whole read was 0xFF
  kHalvesEqual,   // the read repeats across this address line (a smaller part, or the line)
};
// "needs-erasing", "data-line", "address-line", "blank", "halves-equal".
std::string_view diagnosis_name(DiagnosisKind kind);

struct Diagnosis {
  DiagnosisKind kind = DiagnosisKind::kBlank;
  std::string line;            // "D3", "A12"; empty where no line is named
  std::optional<int> held_at;  // 0 or 1 where the line is seen held at one level
  uint32_t count = 0;          // cells behind it
};

// What a map cell shows (one byte per cell of the part).
enum class CellState : uint8_t {
  kUntouched = 0,
  // 1 to 15: programmed, right after that many pulses
  kFailed = 16,
  kMatch = 17,
  kMismatch = 18,
  kRead = 19,
  kUnstable = 20,  // read differently from one read to the next
  // A cell a read, listing, blank check or verify found as it should be, by what it held:
  kErased = 21,  // 0xFF
  kZero = 22,    // 0x00
  kData = 23,    // any other byte
  kHeld = 24,    // programming: not pulsed, the part held the image's byte already
};
inline constexpr int kCellStates = static_cast<int>(CellState::kHeld) + 1;

// A cell that did not give the same byte in every read of a repeat read.
struct UnstableMark {
  uint32_t address = 0;
  std::vector<uint8_t> seen;  // every value read there, in the order first read
  uint8_t moved = 0;          // the bits that did not read the same every time
};

struct UnstableCells {
  static constexpr std::size_t kFirstCells = 256;
  uint32_t reads = 0;               // how many reads were compared
  uint32_t count = 0;               // cells unstable
  std::vector<UnstableMark> first;  // the first kFirstCells of them, in address order
};

// An image file an operation read or wrote, as the record names it.
struct ImageNote {
  enum class Use { kRead, kWritten, kNotWritten };
  Use use = Use::kRead;
  std::string file;    // the name as it was given
  std::string format;  // "raw", "Intel HEX", "S-records (S2)" ...
  uint32_t first = 0;  // the lowest address the file gave
  uint32_t bytes = 0;  // from there to the highest, gaps included (0xFF in them)
  uint32_t crc32 = 0;  // of those bytes
  std::string error;   // kNotWritten: why
};
// A ROM of a catalogue (read --dat) that the part read was found to be.
struct CatalogueMatch {
  std::string dat;            // the catalogue's file
  uint64_t line = 0;          // the ROM's line in it
  std::string set;            // the game or machine
  std::string rom;            // the ROM's name
  std::string how;            // "exact", "repeated", "byte-swapped" ...
  bool sha1_checked = false;  // the catalogue gave its SHA-1, and it agrees
};

// Who asked for the operations of a run: the menu, or a command.
struct Invocation {
  std::string run;      // the run's id, one per process
  std::string command;  // the command word ("read", "program" ...); empty for the menu
  // Every word typed after the program's name, the command word among them.
  std::vector<std::string> arguments;
  std::string station;  // where it ran: --station, or the host's name
};

struct JobRecord {
  Invocation invocation;
  uint32_t sequence = 0;  // 1 for the run's first operation
  char key = 0;           // the menu letter
  std::string operation;  // "Copy EPROM to MEMORY" ...
  std::string type;       // "2764" ... "MC68701"
  std::string algorithm;  // "Intelligent" or "Standard"
  std::string card;       // "sim", "ports", "devport"
  std::chrono::system_clock::time_point started, ended;

  uint32_t start = 0;  // first address of the range
  uint32_t count = 0;  // bytes in the range
  uint32_t crc32 = 0;  // of the image over the range
  uint16_t sum16 = 0;  // 16-bit sum of its bytes

  Outcome outcome = Outcome::kOk;
  // Why an operation did nothing, where the outcome alone does not say.
  std::string reason;
  std::optional<Mismatches> mismatch;
  std::optional<ProgramFailure> failure;
  std::optional<FileFault> file;
  std::optional<PrinterFault> printer;
  std::optional<PulseSummary> pulses;  // programming passes

  uint64_t wait_counts = 0;  // every counted wait of the operation
  double wait_seconds = 0;   // the same at the nominal 50 ms / 0x5100 a count
  double wall_seconds = 0;

  std::vector<Diagnosis> diagnoses;
  // Once in a run, in the first record after it is known: what held its real-time waits back
  // (real-time scheduling refused).
  std::string timing;
  std::optional<ImageNote> image;  // the image file read or written, where there was one

  // What the command knew that the port traffic does not show: the board layout its image was
  // taken in ("split 2:1"; empty: byte for byte), and, on the last read of a repeat read, what
  // the reads' comparison found.
  std::string layout;
  std::optional<UnstableCells> unstable;
  // read --dat, on the read that gave the image: the catalogued ROMs it is (empty: none).
  std::optional<std::vector<CatalogueMatch>> catalogue;

  // The map: one state per cell of the part, empty when the operation touched no part cell.
  std::vector<CellState> cells;
  // "read", "verify", "blank-check", "programming" for the passes that give a map; else empty.
  std::string pass;

  // The part of a series the operation worked on, from 1; none outside a series.
  std::optional<uint32_t> part;
};

class RecordDecoder;
struct OperationContext;

// The live recorder. A front end makes one per run, after the Program, and:
//   - attach(bus, clock): it sees every port access and counted wait from then on;
//   - gives it to the dispatch as the Pc's operation observer (or calls
//     operation_begins/operation_ends itself around each operation it runs);
//   - hands the file and printer bindings' faults to file_fault/printer_fault;
//   - takes each finished record through add_sink (called at the operation's end, in the order
//     added) or last().
class JobRecorder final : public PortObserver, public OperationObserver {
 public:
  using Sink = std::function<void(const JobRecord&)>;
  using WallClock = std::function<std::chrono::system_clock::time_point()>;

  struct Setup {
    std::string card = "sim";
    double seconds_per_count = 0;  // of the clock in use: 0 in virtual time
    Invocation invocation;
    WallClock now = [] { return std::chrono::system_clock::now(); };
  };

  JobRecorder(const Program& prog, Setup setup);
  ~JobRecorder() override;
  JobRecorder(const JobRecorder&) = delete;
  JobRecorder& operator=(const JobRecorder&) = delete;

  void attach(PortBus& bus, ObservedClock& clock);

  // For a recorder fed by hand rather than attached (a replay): one access or wait each.
  void port_out(uint16_t port, uint8_t value) override;
  void port_in(uint16_t port, uint8_t value) override;
  void wait(uint32_t counts);

  void operation_begins(Operation operation) override;
  void operation_ends() override;
  // A signal has broken the run off: the operation under way ends, its record saying so with
  // `reason`, and every record held back goes out, so that the log and the maps show how far
  // the run got.
  void broken_off(const std::string& reason);

  // From the DOS file binding: a service failed with this code (message: what the program
  // shows for it).
  void file_fault(FileFault fault);
  // From the printer binding: it refused a character, or its command ended badly.
  void printer_fault(PrinterFault fault);

  // The records from now on are of this part of a series (none: no series).
  void set_part(std::optional<uint32_t> part) { part_ = part; }
  // A number in the records' sequence for a line that is not an operation's (a series' line
  // for a part), so that the lines of a run keep following on from one another.
  uint32_t take_sequence() { return ++sequence_; }
  // The image file the operation under way read or wrote (a load, a save).
  void operation_image(ImageNote image);
  // The image file of the whole run (a command's): every record from now on names it.
  void run_image(ImageNote image);

  // Holds finished records back from the sinks (last() still gives each) until release(), for
  // a command that writes its file after its last step: `image`, what became of that file, is
  // named in them. The recorder releases what it still holds as it goes.
  void hold();
  void release(const std::optional<ImageNote>& image);
  // What the catalogues found the part to be, for the last record held (read --dat); given
  // before release().
  void catalogue_matches(std::vector<CatalogueMatch> matches) { catalogue_ = std::move(matches); }

  const Invocation& invocation() const { return setup_.invocation; }
  // The board layout of the images the operations from now on take, for their records.
  void set_layout(std::string layout) { layout_ = std::move(layout); }
  // The comparison of `reads` reads, the last of which is the operation under way: its record
  // names the cells (all of them, in address order) and its map marks them.
  void note_unstable(uint32_t reads, std::vector<UnstableMark> cells);
  // The programming passes from here to end_one_map() give one map, in the record of the last
  // of them (the others' records go out without one), with `held`'s ranges of cells (first,
  // last) shown as held already where no pass reached them. end_one_map() twice is once.
  void begin_one_map(const std::vector<std::pair<uint32_t, uint32_t>>& held);
  void end_one_map();

  void add_sink(Sink sink);
  // The last finished record; none before the first operation has ended.
  const JobRecord* last() const;

  // What the decoder is told of the program when an operation with this key begins.
  static OperationContext context(const Program& prog, Operation operation);

 private:
  const Program& prog_;
  PortBus* bus_ = nullptr;
  ObservedClock* clock_ = nullptr;
  uint64_t counts_at_begin_ = 0;  // the clock's running totals when the operation began
  uint64_t waits_at_begin_ = 0;
  bool timing_told_ = false;
  std::chrono::system_clock::time_point started_;
  Setup setup_;
  // Shared with the clock, which keeps its observers: once the recorder has gone, the decoder
  // stays, inactive, and its waits go nowhere.
  std::shared_ptr<RecordDecoder> decoder_;
  std::vector<Sink> sinks_;
  std::optional<JobRecord> last_;
  std::optional<ImageNote> operation_image_, run_image_;
  bool holding_ = false;
  std::optional<std::vector<CatalogueMatch>> catalogue_;
  // A held record keeps its map as runs of one state: a command that reads a part a hundred
  // times holds a hundred maps, most of them one run long.
  struct HeldRecord {
    JobRecord record;
    std::vector<std::pair<uint32_t, CellState>> cell_runs;
  };
  std::vector<HeldRecord> held_;
  static constexpr std::size_t kMostHeldRuns = std::size_t{1} << 18;
  std::size_t held_runs_ = 0;  // of all the held records' maps
  uint32_t sequence_ = 0;
  std::optional<uint32_t> part_;
  std::string layout_;
  std::optional<std::pair<uint32_t, std::vector<UnstableMark>>> unstable_;
  // Gives a finished record to the sinks, or holds it (hold()).
  void deliver(const JobRecord& record);
  bool one_map_ = false;
  std::vector<std::pair<uint32_t, uint32_t>> one_map_held_;
  std::vector<CellState> one_map_cells_;
  std::optional<JobRecord> one_map_last_;  // the last programming pass's record, held back
  // An operation that did nothing: the outcome and reason its record gives.
  void tell_what_was_not_done(JobRecord& r) const;
  std::optional<std::string> broken_off_;  // why the operation ending now was broken off
};

}  // namespace eprom
