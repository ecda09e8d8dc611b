// program -t MC68701: the fixture transfer as the menu's p makes it, then the fixture's three
// instructions, each waiting for the person.

#include <gtest/gtest.h>

#include "commands/jobs.h"
#include "commands/operator_keyboard.h"
#include "harness.h"

namespace eprom::testing {
namespace {

// Stands in for the job's recorder and keeps each operation as it begins, so the test can compare
// the whole list. The record it hands back is default-constructed, so nothing may rest on its
// fields.
struct NoRecords final : StepRecorder {
  void operation_begins(Operation operation) override { operations.push_back(operation); }
  void operation_ends() override {}
  JobRecord last_record() override { return {}; }
  std::vector<Operation> operations;
};

TEST(FixtureJob, TransfersAsTheMenuDoesAndWaitsAtEachInstruction) {
  Image image(0x800);
  // The product is cut to a byte: 0x33 gives 0xFF and 0x34 wraps to 0x04. As 5 is odd, 256 cells
  // in a row hold every byte value once.
  for (uint32_t a = 0; a < 0x800; ++a) image.set(a, static_cast<uint8_t>(a * 5));

  Rig menu;
  for (uint32_t a = 0; a < 0x800; ++a) menu.prog.BUFFER[a] = image.bytes[a];
  EXPECT_EQ(menu.run("s8p   q"), 0);

  VirtualClock time;
  ObservedClock clock(time);
  PortBus bus;
  TraceRecorder trace;
  bus.set_observer(&trace);
  // Bus events and waits go into the same trace, so the comparison at the end covers the timing
  // and its order as well as what is sent.
  clock.add_observer([&trace](uint32_t counts) { trace.wait(counts); });
  OperatorKeyboard keys;
  int waits = 0;
  keys.set_operator([&waits] {
    ++waits;
    return KeyPress{0x0D, 0x1C};
  });
  NoPrinter printer;
  NoDisk disk;
  SilentBell bell;
  Pc pc(keys, bus, clock, printer, disk, bell);
  Program prog(pc);
  NoRecords records;
  JobContext ctx{prog, records, nullptr};
  const JobResult result = job_program(ctx, *find_eprom_type("mc68701"), image, {});

  EXPECT_EQ(result.status, kStatusGood);
  EXPECT_EQ(waits, 3) << "one Enter for each instruction screen";
  EXPECT_EQ(records.operations, std::vector<Operation>{Operation::kBurnBufEprom});
  EXPECT_TRUE(trace.lines == menu.trace.lines) << "the fixture sees what the menu's p sends";
  EXPECT_EQ(pc.video.char_at(13, 0), 'W') << "the last instruction screen stands";
}

}  // namespace
}  // namespace eprom::testing
