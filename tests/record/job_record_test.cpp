// The job record of whole menu operations on the simulated card with weak cells and socket
// faults, and the same record again from the port traffic alone, replayed into a decoder.

#include "record/job_record.h"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <variant>
#include <vector>

#include "host/record/map_image.h"
#include "record/record_decoder.h"
#include "record/record_json.h"
#include "sim_rig.h"

namespace eprom::testing {
namespace {

// Everything the decoder is given during a run, in order, so that it can be given again.
class EventLog final : public PortObserver, public OperationObserver {
 public:
  // Out and In have the same members but are separate types, so that the variant can tell a write
  // from a read when the log is replayed.
  struct Out {
    uint16_t port;
    uint8_t value;
  };
  struct In {
    uint16_t port;
    uint8_t value;
  };
  struct Wait {
    uint32_t counts;
  };
  struct Begin {
    // The replay points this context's buffer at the copy saved beside it, since the program's own
    // BUFFER may hold other bytes by then.
    OperationContext context;
    std::vector<uint8_t> buffer;  // as it was when the operation began
  };
  struct End {
    uint32_t range_after;
  };
  using Event = std::variant<Out, In, Wait, Begin, End>;

  EventLog(Program& prog, JobRecorder& recorder) : prog_(prog), recorder_(recorder) {}

  void port_out(uint16_t port, uint8_t value) override { events.emplace_back(Out{port, value}); }
  void port_in(uint16_t port, uint8_t value) override { events.emplace_back(In{port, value}); }
  void wait(uint32_t counts) { events.emplace_back(Wait{counts}); }
  // The snapshot is logged before the recorder hears of the operation, so it shows the program as
  // the operation found it. Port traffic and waits are not passed on from here: the recorder is
  // attached to the bus and the clock itself, and gets just the begin and the end through the log.
  void operation_begins(Operation operation) override {
    events.emplace_back(Begin{JobRecorder::context(prog_, operation), prog_.BUFFER});
    recorder_.operation_begins(operation);
  }
  void operation_ends() override {
    // Taken at the end and not from the context saved at the beginning, because the decoder wants
    // the range as the operation left it.
    events.emplace_back(End{byte_count(prog_.P.BUFSIZE)});
    recorder_.operation_ends();
  }

  // The records a fresh decoder reads off the events.
  std::vector<JobRecord> replay() const {
    std::vector<JobRecord> out;
    // One decoder takes the whole log, traffic between operations included, so anything it wrongly
    // kept from one operation would show up in the next record.
    RecordDecoder decoder;
    // Declared outside the loop so that the bytes given to the decoder at a Begin stay in place
    // until the next Begin replaces them.
    std::vector<uint8_t> buffer;
    for (const Event& e : events) {
      if (const auto* b = std::get_if<Begin>(&e)) {
        buffer = b->buffer;
        OperationContext c = b->context;
        c.buffer = buffer;
        decoder.begin(c);
      } else if (const auto* o = std::get_if<Out>(&e)) {
        decoder.port_out(o->port, o->value);
      } else if (const auto* i = std::get_if<In>(&e)) {
        decoder.port_in(i->port, i->value);
      } else if (const auto* w = std::get_if<Wait>(&e)) {
        decoder.wait(w->counts);
      } else {
        // Only End is left at this point; std::get would throw on another kind. Each End closes
        // one record, so a type selection followed by a read gives two.
        out.push_back(decoder.end(std::get<End>(e).range_after));
      }
    }
    return out;
  }

  std::vector<Event> events;

 private:
  Program& prog_;
  JobRecorder& recorder_;
};

// A SimRig whose operations are recorded, and logged for the replay.
struct RecordRig : SimRig {
  // Wires the observers together. The recorder and the log both listen to the bus and the clock,
  // while the program announces its operations to the log alone, which forwards them to the
  // recorder. Pointing prog.operations straight at the recorder would leave the log without Begin
  // and End, and the replay without records.
  explicit RecordRig(std::string_view chip_text) : SimRig(chip_text) {
    JobRecorder::Setup setup;
    // A fixed time keeps the clock of the machine running the test out of the records.
    setup.now = [] { return std::chrono::system_clock::time_point{}; };
    recorder = std::make_unique<JobRecorder>(prog, setup);
    recorder->attach(bus, clock);
    log = std::make_unique<EventLog>(prog, *recorder);
    bus.add_observer(*log);
    clock.add_observer([this](uint32_t counts) { log->wait(counts); });
    prog.operations = log.get();
    recorder->add_sink([this](const JobRecord& r) { records.push_back(r); });
  }
  // The log goes with this struct's own members, before the SimRig base, so it must leave the bus
  // first or the bus would be left with a dangling observer.
  ~RecordRig() { bus.remove_observer(*log); }

  std::unique_ptr<JobRecorder> recorder;
  std::unique_ptr<EventLog> log;
  std::vector<JobRecord> records;
};

std::vector<uint8_t> filled(uint32_t size, uint8_t value) {
  return std::vector<uint8_t>(size, value);
}

// Makes the keys that answer the stops of a verify or blank check. A space goes on to the next
// difference, so the cases ask for as many spaces as cells expected to differ.
std::string spaces(std::size_t n) { return std::string(n, ' '); }

// The predicate gets the address and not the byte, so it can compare cells at two addresses, as
// the A12 case does. The vector sets the range of addresses.
uint32_t count_if_cells(const std::vector<uint8_t>& a, const std::function<bool(uint32_t)>& f) {
  uint32_t n = 0;
  for (uint32_t i = 0; i < a.size(); ++i) n += f(i) ? 1 : 0;
  return n;
}

// The record's line and map as the files hold them: the JSON parsed back agrees with the
// record, and every cell of the PNG read back has its state's colour.
void check_line_and_map(const JobRecord& r) {
  const nlohmann::json line = nlohmann::json::parse(record_json(r));
  EXPECT_EQ(line["outcome"], std::string(outcome_name(r.outcome)));
  EXPECT_EQ(line["count"], r.count);
  if (r.mismatch) {
    EXPECT_EQ(line["mismatch"]["count"], r.mismatch->count);
    EXPECT_EQ(line["mismatch"]["first"].size(), r.mismatch->first.size());
  }
  if (r.pulses) {
    // An ASSERT, as the loop below indexes all fifteen. The record counts bytes by the number of
    // pulses they took, from 1, while the JSON list starts at 0: 240 bytes of one pulse stand at
    // bytes[1] in the record and at index 0 in the line.
    ASSERT_EQ(line["pulses"]["bytes"].size(), 15u);
    for (std::size_t n = 1; n <= 15; ++n)
      EXPECT_EQ(line["pulses"]["bytes"][n - 1], r.pulses->bytes[n]);
  }
  ASSERT_EQ(line["diagnoses"].size(), r.diagnoses.size());
  for (std::size_t i = 0; i < r.diagnoses.size(); ++i)
    EXPECT_EQ(line["diagnoses"][i]["kind"], std::string(diagnosis_name(r.diagnoses[i].kind)));
  // A record without cells, such as that of an operation left at the install prompt, has no map to
  // check.
  if (r.cells.empty()) return;

  // A writable array, because mkstemp puts the real name in place of the X's. The descriptor is
  // closed at once, since the map is written and read back by path.
  char path[] = "/tmp/eprom-map-XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  const Result<void> written = write_map_png(path, r);
  ASSERT_TRUE(written.ok()) << written.error();
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_NE(png_image_begin_read_from_file(&image, path), 0);
  // The format must be set between the two libpng calls: it makes the pixels three bytes each, and
  // PNG_IMAGE_SIZE works out the buffer from it.
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  ASSERT_NE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr), 0);
  unlink(path);
  const MapLayout m = map_layout(r.cells.size());
  // These two are ASSERTs because the pixel offsets below are worked out from the layout and are
  // not checked against the size of the image.
  ASSERT_EQ(image.width, m.width);
  ASSERT_GE(image.height, m.top + m.rows * m.cell_height);
  // The middle pixel of the cell.
  const auto middle = [&](std::size_t cell) {
    // The map has 256 cells to a row, so cell 0x1FFF is in column 255 of row 31. The coordinates
    // are signed so that the distances taken from them below may be negative.
    return std::pair<int64_t, int64_t>(m.left + (cell % 256) * m.cell_width + m.cell_width / 2,
                                       m.top + (cell / 256) * m.cell_height + m.cell_height / 2);
  };
  // Failed, differing and unstable cells are marked over their neighbours (cells of 4 pulses
  // or more too, in these few); a mark, moved inside the frame at its edges, is 11 pixels across.
  std::vector<std::pair<int64_t, int64_t>> marks;
  for (std::size_t cell = 0; cell < r.cells.size(); ++cell) {
    // Values 1 to 15 of a cell's state are the number of pulses it took, which is why a plain
    // range test finds the cells of 4 or more.
    const auto n = static_cast<unsigned>(r.cells[cell]);
    if (r.cells[cell] == CellState::kFailed || r.cells[cell] == CellState::kMismatch ||
        r.cells[cell] == CellState::kUnstable || (n >= 4 && n <= 15))
      marks.push_back(middle(cell));
  }
  std::size_t wrong = 0;
  for (std::size_t cell = 0; cell < r.cells.size(); ++cell) {
    // Named, not bound: a lambda may not capture a structured binding in clang 14.
    const auto point = middle(cell);
    const auto x = point.first;
    const auto y = point.second;
    // A mark reaches 5 pixels from its middle, and about 10 on one side when it has been moved in
    // from an edge; 11 either way covers both. Cells this near a mark are excused from the colour
    // check.
    const bool under_mark = std::any_of(marks.begin(), marks.end(), [&](const auto& mark) {
      return std::abs(mark.first - x) <= 11 && std::abs(mark.second - y) <= 11;
    });
    // Rows are packed without padding, so a pixel starts at row times width plus column, times
    // three bytes.
    const std::size_t at = (static_cast<std::size_t>(y) * image.width + x) * 3;
    const Rgb seen{rgb[at], rgb[at + 1], rgb[at + 2]};
    // Wrong cells are counted and reported once; an expectation for each could print up to 65536
    // failures for a single bad map.
    if (!(seen == cell_colour(r.cells[cell])) && !under_mark) ++wrong;
  }
  EXPECT_EQ(wrong, 0u) << "cells drawn in another state's colour";
}

// The cases below fill this by position, so a new field belongs at the end, or every initialiser
// has to change with it.
struct Case {
  std::string name;
  std::string chip;
  char type_digit;
  std::vector<uint8_t> part;    // the part in the socket at the start
  std::vector<uint8_t> buffer;  // the buffer at the start (from address 0)
  std::string script;           // keys, ending at the main menu with q
  // Given the last record of the run. A script that first picks an algorithm or a type leaves
  // earlier records, which are compared in the replay but not checked here.
  std::function<void(const JobRecord&)> check;
};

const std::vector<uint8_t> kImage = pattern(0x2000);

// The checks run after this function has returned, so they capture its locals by value. kImage is
// at namespace scope and needs no capture.
std::vector<Case> cases() {
  std::vector<Case> out;

  // The last space of the script answers the stop at the dead cell; the programming cases that
  // succeed do without it.
  out.push_back({"slow and dead cells while programming", "2764,slow=0x10-0x1F:0x800,dead=0x0100",
                 '1', filled(0x2000, 0xFF), filled(0x2000, 0x00), "p<Enter><Enter> q",
                 [](const JobRecord& r) {
                   EXPECT_EQ(r.outcome, Outcome::kFailed);
                   ASSERT_TRUE(r.pulses);
                   // 0x144 + 0x288 fall short of 0x800; the third pulse, 0x510, makes it.
                   EXPECT_EQ(r.pulses->bytes[1], 0x100u - 16);
                   EXPECT_EQ(r.pulses->bytes[3], 16u);
                   EXPECT_EQ(r.pulses->failed, 1u);
                   ASSERT_TRUE(r.failure);
                   EXPECT_EQ(r.failure->address, 0x100u);
                   EXPECT_EQ(r.failure->wanted, 0x00);
                   EXPECT_EQ(r.failure->read_back, 0xFF);
                   // The list holds 16 cells, most pulses first and then by address. Seventeen
                   // cells stand out here, the dead one and sixteen slow ones, so 0x1F drops off
                   // and 0x1E comes last.
                   ASSERT_EQ(r.pulses->most.size(), 16u);
                   EXPECT_EQ(r.pulses->most[0].address, 0x100u);
                   EXPECT_EQ(r.pulses->most[0].pulses, 15u);
                   EXPECT_EQ(r.pulses->most[1].address, 0x10u);
                   EXPECT_EQ(r.pulses->most[15].address, 0x1Eu);
                   // 240 single pulses, 16 of three, 15 on the dead cell.
                   const uint64_t intelligent3 = 0x144 + 0x288 + 0x510;
                   // Six pulses, each twice the one before, then nine of 0x5100 make the 15 after
                   // which a cell is given up, 207036 counts in all. With 240 * 324 and 16 * 2268
                   // for the other cells, the operation comes to 321084.
                   const uint64_t intelligent15 =
                       0x144 + 0x288 + 0x510 + 0xA20 + 0x1440 + 0x2880 + 9ull * 0x5100;
                   EXPECT_EQ(r.pulses->counts, 240 * 0x144 + 16 * intelligent3 + intelligent15);
                   EXPECT_TRUE(r.diagnoses.empty()) << "a dead cell is no line fault";
                   EXPECT_EQ(r.cells[0x10], static_cast<CellState>(3));
                   EXPECT_EQ(r.cells[0x100], CellState::kFailed);
                   EXPECT_EQ(r.cells[0x101], CellState::kUntouched);
                   EXPECT_EQ(r.pass, "programming");
                 }});

  std::vector<uint8_t> image = kImage;
  // A cell that wants 0xFF would read right without a pulse, so the slow cell is set to 0x00
  // whatever the pattern gives there.
  image[0x1FFF] = 0x00;
  out.push_back({"a whole part programmed, Standard", "2764,slow=0x1FFF:0x9000", '1',
                 filled(0x2000, 0xFF), image, "aSp<Enter><Enter>q", [image](const JobRecord& r) {
                   EXPECT_EQ(r.key, 'p');
                   EXPECT_EQ(r.algorithm, "Standard");
                   EXPECT_EQ(r.outcome, Outcome::kOk);
                   ASSERT_TRUE(r.pulses);
                   // All bytes but the last take one pulse. The last needs 0x9000 counts, which
                   // one Standard pulse does not reach and two do.
                   EXPECT_EQ(r.pulses->bytes[1], 0x1FFFu);
                   EXPECT_EQ(r.pulses->bytes[2], 1u);
                   EXPECT_EQ(r.count, 0x2000u);
                   EXPECT_EQ(r.crc32, crc32_of(image));
                   EXPECT_EQ(r.sum16, sum16_of(image));
                 }});

  {
    std::vector<uint8_t> buffer = kImage;
    // The XOR flips bits 0 and 5, so these cells differ whatever the pattern holds. 0x1FFF is the
    // last address of the part.
    for (uint32_t a : {0x0005u, 0x0400u, 0x1FFFu}) buffer[a] ^= 0x21;
    out.push_back({"three cells differ, the operator goes on", "2764", '1', kImage, buffer,
                   "v<Enter>   q", [buffer](const JobRecord& r) {
                     EXPECT_EQ(r.outcome, Outcome::kMismatch);
                     ASSERT_TRUE(r.mismatch);
                     EXPECT_EQ(r.mismatch->count, 3u);
                     EXPECT_TRUE(r.mismatch->went_on);
                     ASSERT_EQ(r.mismatch->first.size(), 3u);
                     EXPECT_EQ(r.mismatch->first[1].address, 0x400u);
                     EXPECT_EQ(r.mismatch->first[1].part, kImage[0x400]);
                     EXPECT_EQ(r.mismatch->first[1].buffer, buffer[0x400]);
                     // Two bits differ in each: no one line explains them.
                     for (const Diagnosis& d : r.diagnoses)
                       EXPECT_NE(d.kind, DiagnosisKind::kDataLine);
                     EXPECT_EQ(r.cells[0x400], CellState::kMismatch);
                     EXPECT_EQ(r.cells[0x401], kImage[0x401] == 0xFF   ? CellState::kErased
                                               : kImage[0x401] == 0x00 ? CellState::kZero
                                                                       : CellState::kData)
                         << "a cell that matches shows what it holds";
                   }});
    // The x answers the stop at 0x0005, so the count stays at 1 and 0x0006 is never read.
    out.push_back({"the operator stops at the first difference", "2764", '1', kImage, buffer,
                   "v<Enter>xq", [](const JobRecord& r) {
                     ASSERT_TRUE(r.mismatch);
                     EXPECT_EQ(r.mismatch->count, 1u);
                     EXPECT_FALSE(r.mismatch->went_on);
                     EXPECT_EQ(r.cells[0x0006], CellState::kUntouched);
                   }});
  }

  // With D3 held at 0, a cell reads wrong exactly where the image has bit 3 set, so this is both
  // the count expected and the number of stops to answer.
  const uint32_t d3_ones = count_if_cells(kImage, [](uint32_t a) { return (kImage[a] & 8) != 0; });
  out.push_back({"data line D3 held at 0", "2764,stuck=D3:0", '1', kImage, kImage,
                 "v<Enter>" + spaces(d3_ones) + "q", [d3_ones](const JobRecord& r) {
                   ASSERT_TRUE(r.mismatch);
                   EXPECT_EQ(r.mismatch->count, d3_ones);
                   // The list of first differences ends at 256 entries, while the count runs on to
                   // the last one.
                   EXPECT_EQ(r.mismatch->first.size(), 256u);
                   ASSERT_FALSE(r.diagnoses.empty());
                   EXPECT_EQ(r.diagnoses[0].kind, DiagnosisKind::kDataLine);
                   EXPECT_EQ(r.diagnoses[0].line, "D3");
                   EXPECT_EQ(r.diagnoses[0].held_at, 0);
                   EXPECT_EQ(r.diagnoses[0].count, d3_ones);
                   // A bit that reads 0 where 1 is wanted also looks like a part that was not
                   // erased; the diagnosis must settle on the line alone.
                   for (const Diagnosis& d : r.diagnoses)
                     EXPECT_NE(d.kind, DiagnosisKind::kNeedsErasing) << "the line, not the part";
                 }});

  out.push_back({"data line D0 held at 0 in a blank check", "2764,stuck=D0:0", '1',
                 filled(0x2000, 0xFF), kImage, "b<Enter>" + spaces(0x2000) + "q",
                 [](const JobRecord& r) {
                   ASSERT_TRUE(r.mismatch);
                   EXPECT_EQ(r.mismatch->count, 0x2000u);
                   EXPECT_EQ(r.mismatch->first[0].part, 0xFE);
                   // In a blank check this member holds the wanted 0xFF and not the byte in the
                   // buffer, which is the pattern here.
                   EXPECT_EQ(r.mismatch->first[0].buffer, 0xFF);
                   ASSERT_EQ(r.diagnoses.size(), 1u);
                   EXPECT_EQ(r.diagnoses[0].line, "D0");
                   EXPECT_EQ(r.diagnoses[0].held_at, 0);
                   EXPECT_EQ(r.pass, "blank-check");
                 }});

  // With A12 held at 1, a read of 0x0123 returns the cell at 0x1123. Addresses in the upper half
  // read themselves, so only the lower half can differ, and there just where the two halves hold
  // different bytes.
  const uint32_t a12_differ =
      count_if_cells(kImage, [](uint32_t a) { return kImage[a] != kImage[a | 0x1000]; });
  out.push_back({"address line A12 held at 1", "2764,stuck=A12:1", '1', kImage, kImage,
                 "v<Enter>" + spaces(a12_differ) + "q", [a12_differ](const JobRecord& r) {
                   ASSERT_TRUE(r.mismatch);
                   EXPECT_EQ(r.mismatch->count, a12_differ);
                   ASSERT_EQ(r.diagnoses.size(), 1u);
                   EXPECT_EQ(r.diagnoses[0].kind, DiagnosisKind::kAddressLine);
                   EXPECT_EQ(r.diagnoses[0].line, "A12");
                   EXPECT_EQ(r.diagnoses[0].held_at, 1);
                   EXPECT_EQ(r.diagnoses[0].count, a12_differ);
                 }});

  // A read has nothing to compare with, so it ends well, and the fault shows only as two halves
  // that are equal: address 0x80 gives the byte of 0x00.
  out.push_back({"a read with A7 held at 0 repeats across A7", "2764,stuck=A7:0", '1', kImage,
                 filled(0x2000, 0), "m<Enter>q", [](const JobRecord& r) {
                   EXPECT_EQ(r.outcome, Outcome::kOk);
                   ASSERT_EQ(r.diagnoses.size(), 1u);
                   EXPECT_EQ(r.diagnoses[0].kind, DiagnosisKind::kHalvesEqual);
                   EXPECT_EQ(r.diagnoses[0].line, "A7");
                   EXPECT_EQ(r.pass, "read");
                   // Cells are marked by the address the card asked for, not by the one the faulty
                   // line led to, so 0x80 counts as read.
                   EXPECT_NE(r.cells[0x80], CellState::kUntouched);
                 }});

  out.push_back({"an erased part reads blank", "27512", '7', filled(0x10000, 0xFF),
                 filled(0x2000, 0), "s7m<Enter>q", [](const JobRecord& r) {
                   EXPECT_EQ(r.type, "27512");
                   EXPECT_EQ(r.count, 0x10000u);
                   ASSERT_EQ(r.diagnoses.size(), 1u);
                   EXPECT_EQ(r.diagnoses[0].kind, DiagnosisKind::kBlank);
                   EXPECT_EQ(r.cells.size(), 0x10000u);
                 }});

  // 0x5A needs some bits at 1, and a pulse can only turn ones into zeros, so the first cell fails.
  // It reads back 0x00, where the dead cell of the first case reads 0xFF, and that leads to
  // another diagnosis.
  out.push_back({"programmed over zeros the part holds", "2764", '1', filled(0x2000, 0x00),
                 filled(0x2000, 0x5A), "p<Enter><Enter> q", [](const JobRecord& r) {
                   EXPECT_EQ(r.outcome, Outcome::kFailed);
                   ASSERT_TRUE(r.failure);
                   EXPECT_EQ(r.failure->address, 0u);
                   EXPECT_EQ(r.failure->read_back, 0x00);
                   ASSERT_EQ(r.diagnoses.size(), 1u);
                   EXPECT_EQ(r.diagnoses[0].kind, DiagnosisKind::kNeedsErasing);
                 }});

  out.push_back(
      {"Esc at the install prompt", "2764", '1', kImage, kImage, "v<Esc>q", [](const JobRecord& r) {
         EXPECT_EQ(r.outcome, Outcome::kAbandoned);
         EXPECT_FALSE(r.mismatch);
         EXPECT_TRUE(r.cells.empty());
       }});
  return out;
}

TEST(JobRecord, OperationsOnTheSimulatedCardAndTheirReplay) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    RecordRig rig(c.chip);
    select_type(rig.prog, c.type_digit);
    rig.insert(c.part);
    // std::copy checks no bounds: BUFFER must be at least as long as the case's buffer. The type
    // is selected before this.
    std::copy(c.buffer.begin(), c.buffer.end(), rig.prog.BUFFER.begin());
    ASSERT_EQ(rig.run(c.script), 0) << "the script ends at the menu";
    ASSERT_FALSE(rig.records.empty());
    const JobRecord& live = rig.records.back();
    c.check(live);
    check_line_and_map(live);

    // The record is a function of the traffic: the same events give the same lines.
    const std::vector<JobRecord> replayed = rig.log->replay();
    // The loop indexes both lists by the same number, so a differing length must stop the case
    // here.
    ASSERT_EQ(replayed.size(), rig.records.size());
    for (std::size_t i = 0; i < replayed.size(); ++i) {
      JobRecord again = replayed[i];
      const JobRecord& was = rig.records[i];
      // Sequence, card and times do not come from the port traffic, so they are taken from the
      // live record. All else in the line has to come out of the replay.
      again.sequence = was.sequence;
      again.card = was.card;
      again.started = was.started;
      again.ended = was.ended;
      again.wall_seconds = was.wall_seconds;
      again.wait_seconds = was.wait_seconds;
      EXPECT_EQ(record_json(again), record_json(was));
      EXPECT_EQ(again.cells, was.cells);
    }
  }
}

TEST(JobRecord, EachOperationGetsItsKeyNameAndSequence) {
  RecordRig rig("2764");
  // Seven keys make three records: those that answer an operation's own question leave none, nor
  // does the q that ends the run.
  ASSERT_EQ(rig.run("cnaIs3q"), 0);
  ASSERT_EQ(rig.records.size(), 3u);
  EXPECT_EQ(rig.records[0].operation, "Calculate Checksum of MEMORY");
  EXPECT_EQ(rig.records[1].key, 'a');
  EXPECT_EQ(rig.records[1].operation, "Select programming Algorithm");
  EXPECT_EQ(rig.records[2].operation, "Select EPROM type");
  EXPECT_EQ(rig.records[2].sequence, 3u);
  EXPECT_EQ(rig.records[2].type, "2764") << "the type as the operation began";
  EXPECT_EQ(rig.recorder->last()->sequence, 3u);
  for (const JobRecord& r : rig.records) {
    EXPECT_EQ(r.outcome, Outcome::kOk);
    // None of these three waits on the card, so no counts may be carried into them.
    EXPECT_EQ(r.wait_counts, 0u);
  }
}

TEST(JobRecord, TwoRecordersOnOneBusEachGetTheWholeRecord) {
  RecordRig rig("2764,slow=0x20:0x800");
  rig.insert(filled(0x2000, 0xFF));
  JobRecorder::Setup setup;
  setup.now = [] { return std::chrono::system_clock::time_point{}; };
  JobRecorder second(rig.prog, setup);
  second.attach(rig.bus, rig.clock);
  // Both hear the dispatch: the rig's log passes it to the first, this to the second.
  struct Both final : OperationObserver {
    OperationObserver* a;
    OperationObserver* b;
    Both(OperationObserver* x, OperationObserver* y) : a(x), b(y) {}
    void operation_begins(Operation operation) override {
      a->operation_begins(operation);
      b->operation_begins(operation);
    }
    void operation_ends() override {
      a->operation_ends();
      b->operation_ends();
    }
  } both(rig.log.get(), &second);
  rig.prog.operations = &both;
  ASSERT_EQ(rig.run("p<Enter><Enter>q"), 0);
  ASSERT_NE(second.last(), nullptr);
  ASSERT_TRUE(second.last()->pulses);
  EXPECT_EQ(second.last()->pulses->bytes[3], 1u);
  // Compared from the key onwards, leaving aside the members that stand before it in the line.
  EXPECT_EQ(
      record_json(*second.last()).substr(record_json(*second.last()).find("\"key\"")),
      record_json(rig.records.back()).substr(record_json(rig.records.back()).find("\"key\"")));
}

// The 16-bit sum an EPROM label carries, for lengths that leave bytes over the eight at a time
// it adds, and sums that carry past 16 bits.
TEST(JobRecord, TheSixteenBitSumOfAnyLength) {
  struct Case {
    std::size_t length;
    uint8_t byte;
    uint16_t sum;
  };
  // 257 * 0xFF is 0xFFFF and just fits; one byte more makes 0x100FE, which leaves 0x00FE. 0x10003
  // bytes of 2 sum to 0x20006, leaving 6, with three bytes over after the eights.
  for (const Case& c : {Case{0, 0xFF, 0}, Case{1, 0xFF, 0xFF}, Case{7, 0x01, 7},
                        Case{9, 0x80, 0x480}, Case{257, 0xFF, 0xFFFF}, Case{258, 0xFF, 0x00FE},
                        Case{0x10000, 0xFF, 0x0000}, Case{0x10003, 0x02, 0x0006}}) {
    const std::vector<uint8_t> bytes(c.length, c.byte);
    EXPECT_EQ(sum16_of(bytes), c.sum) << c.length << " bytes of " << int{c.byte};
  }
}

}  // namespace
}  // namespace eprom::testing
