// A run whose real-time waits had no real-time scheduling says so once in its job record.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "harness.h"
#include "record/job_record.h"
#include "record/record_json.h"

namespace eprom::testing {
namespace {

// Checks that a clock's timing note goes into one job record. The clock here waits and counts
// through a virtual clock and hands out whatever note the test has set; the test sets it between
// operations and reads the recorder's last record after each.
class NotedClock final : public Clock {
 public:
  void wait(uint32_t counts) override { inner_.wait(counts); }
  uint64_t now() const override { return inner_.now(); }
  std::string timing_note() const override { return note; }
  std::string note;

 private:
  VirtualClock inner_;
};

TEST(TimingNote, GoesIntoTheFirstRecordAfterItIsKnownAndNoOther) {
  Rig rig;
  NotedClock noted;
  ObservedClock clock(noted);
  JobRecorder::Setup setup;
  // A fixed time keeps the records free of the real clock.
  setup.now = [] { return std::chrono::system_clock::time_point{}; };
  JobRecorder recorder(rig.prog, setup);
  recorder.attach(rig.bus, clock);
  // Beginning and ending with no work between is enough to make a record, which last() then points
  // to.
  const auto operation = [&recorder](Operation op) {
    recorder.operation_begins(op);
    recorder.operation_ends();
    return nlohmann::json::parse(record_json(*recorder.last()));
  };

  EXPECT_FALSE(operation(Operation::kChkSum).contains("timing")) << "nothing to tell yet";
  noted.note = "no real-time scheduling (Operation not permitted): ...";
  const nlohmann::json told = operation(Operation::kBlkTest);
  ASSERT_TRUE(told.contains("timing"));
  EXPECT_EQ(told["timing"], noted.note);
  EXPECT_FALSE(operation(Operation::kBlkTest).contains("timing")) << "told once";
}

}  // namespace
}  // namespace eprom::testing
