// What the job record costs: a 64 KB Intelligent programming pass, a verify, a read and a blank
// check of a 27512 in virtual time, without the record (/0), with it and its log line and map
// written at the end of each pass (/1), with the record alone, no files (/2), and with its log but
// no map (/3); and real-clock pulses with the recorder watching every wait, to set beside the Pulse
// benchmark's figures.
//
//   build/eprom_bench --benchmark_filter='Record'

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench_support.h"
#include "common/eprom_types.h"
#include "device/passes.h"
#include "device/programming.h"
#include "host/clock/real_clock.h"
#include "host/record/record_outputs.h"
#include "host/script/script_keyboard.h"
#include "record/job_record.h"
#include "sim/chip_options.h"
#include "sim/sim_card.h"
#include "stall_watch.h"

namespace eprom {
namespace {

// A scratch directory for the log and the maps, removed at the end.
struct Scratch {
  Scratch() {
    char tmpl[] = "/tmp/eprom-bench-XXXXXX";
    path = mkdtemp(tmpl);
  }
  ~Scratch() { std::system(("rm -rf '" + path + "'").c_str()); }
  std::string path;
};

// A 27512 in the socket and selected, a buffer that differs at every address, and, when asked,
// the recorder with its log and map as the launcher sets them up.
struct Bench {
  // record: 0 none, 1 the record with its log and map, 2 the record alone (no files), 3 the
  // record with its log only.
  explicit Bench(int64_t record) {
    prog.P.ROM_TYPE = '7';
    prog.P.ROM_SIZE = kSize27512;
    prog.P.BUFSIZE = 0;
    for (std::size_t i = 0; i < prog.BUFFER.size(); ++i)
      prog.BUFFER[i] = static_cast<uint8_t>(i * 7 + (i >> 8) * 13);
    if (record == 0) return;
    const std::optional<std::string> log = scratch.path + "/log.jsonl";
    const std::optional<std::string> maps =
        record == 1 ? std::optional<std::string>(scratch.path + "/maps") : std::nullopt;
    if (record != 2 && !outputs.open(log, maps)) std::abort();
    // Each line names its run and the words typed, as the menu's lines do.
    JobRecorder::Setup setup;
    setup.invocation = {"20261225T024242Z-12345-9f3a1c07",
                        "",
                        {"--log", "log.jsonl", "--map", "maps", "--chip", "27512"},
                        "bench"};
    recorder = std::make_unique<JobRecorder>(prog, setup);
    recorder->attach(bus, clock);
    recorder->add_sink([this](const JobRecord& r) { outputs.write(r); });
    prog.operations = recorder.get();
  }
  void keys(const char* script) { keyboard.append(bench::script_keys(script)); }
  // One operation as the dispatch runs it.
  void run(Operation operation, void (*routine)(Program&)) {
    if (prog.operations != nullptr) prog.operations->operation_begins(operation);
    routine(prog);
    if (prog.operations != nullptr) prog.operations->operation_ends();
  }

  Scratch scratch;
  VirtualClock time_base;
  ObservedClock clock{time_base};
  PortBus bus;
  ScriptKeyboard keyboard;
  NoPrinter printer;
  NoDisk disk;
  SilentBell bell;
  SimCard card{bench::part_27512(), time_base};
  PortBus::Attachment attachment = bus.attach(0x314, 0x318, card);
  Pc pc{keyboard, bus, clock, printer, disk, bell};
  Program prog{pc};
  RecordOutputs outputs;
  std::unique_ptr<JobRecorder> recorder;
};

void Record_ProgramIntelligent27512(benchmark::State& state) {
  Bench b(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    b.card.erase();
    state.ResumeTiming();
    b.keys("<Enter> ");
    b.run(Operation::kBurnBufEprom, BURN_EPROM);
  }
  if (b.card.contents() != b.prog.BUFFER) state.SkipWithError("the part does not hold the buffer");
  if (b.recorder && b.recorder->last()->pulses->bytes[1] != 0x10000)
    state.SkipWithError("the record missed pulses");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 0x10000);
}
BENCHMARK(Record_ProgramIntelligent27512)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Unit(benchmark::kMillisecond);

void Record_Verify27512(benchmark::State& state) {
  Bench b(state.range(0));
  b.card.insert(b.prog.BUFFER);
  for (auto _ : state) {
    b.keys(" ");
    b.run(Operation::kVerify, VER_EPROM_BUF);
  }
  if (b.recorder && b.recorder->last()->outcome != Outcome::kOk)
    state.SkipWithError("the verify failed");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 0x10000);
}
BENCHMARK(Record_Verify27512)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

void Record_Read27512(benchmark::State& state) {
  Bench b(state.range(0));
  b.card.insert(b.prog.BUFFER);
  for (auto _ : state) {
    b.keys(" ");
    b.run(Operation::kEpromToBuf, EPROM_BUF);
  }
  if (b.recorder && b.recorder->last()->count != 0x10000)
    state.SkipWithError("the read fell short");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 0x10000);
}
BENCHMARK(Record_Read27512)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

void Record_BlankCheck27512(benchmark::State& state) {
  Bench b(state.range(0));
  b.card.erase();
  for (auto _ : state) {
    b.keys(" ");
    b.run(Operation::kBlkTest, BLANK_TEST);
  }
  if (b.recorder && b.recorder->last()->outcome != Outcome::kOk)
    state.SkipWithError("the blank check failed");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 0x10000);
}
BENCHMARK(Record_BlankCheck27512)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

// Real-clock pulses of 0x144 and 0x10 counts as a programming pass gives them, with the
// recorder in the middle of an operation watching each wait, on the clock --realtime makes
// (real-time scheduling where the process may); the counters are those of the Pulse benchmark.
void Record_Pulse(benchmark::State& state) {
  const auto counts = static_cast<uint32_t>(state.range(0));
  const double nominal = bench::exact_ns(counts);
  auto watched = std::make_unique<bench::WatchedSleep>();
  bench::WatchedSleep& sleep = *watched;
  RealClock real(std::move(watched), std::make_unique<FifoScheduling>());
  ObservedClock clock(real);
  PortBus bus;
  ScriptKeyboard keyboard;
  NoPrinter printer;
  NoDisk disk;
  SilentBell bell;
  Pc pc(keyboard, bus, clock, printer, disk, bell);
  auto prog = std::make_unique<Program>(pc);
  JobRecorder recorder(*prog, JobRecorder::Setup{});
  recorder.attach(bus, clock);
  recorder.operation_begins(Operation::kBurnBufEprom);
  bench::TimedWaits waits(static_cast<std::size_t>(state.max_iterations));
  bench::StallWatch watch;
  clock.ready();
  clock.wait(1);  // the pass under way, real-time scheduling taken
  for (auto _ : state) {
    bus.out(0x317, 0x06);  // a pulse is armed: the decoder counts the wait as one
    sleep.take();
    const auto t0 = std::chrono::steady_clock::now();
    clock.wait(counts);
    const auto t1 = std::chrono::steady_clock::now();
    bus.out(0x317, 0x04);
    bus.in(0x318);
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    waits.add(t0, t1, nominal, sleep.take());
  }
  clock.rest();
  recorder.operation_ends();
  bench::report_waits(state, waits, &watch);
}
BENCHMARK(Record_Pulse)
    ->Arg(0x10)
    ->Iterations(50000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(Record_Pulse)
    ->Arg(0x144)
    ->Iterations(5000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace eprom
