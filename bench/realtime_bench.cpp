// Real time: how close the counted waits come to their length, and how much a whole pass on the
// simulated card costs beyond its waits.
//
//   build/eprom_bench --benchmark_filter='Pulse|Overhead'
//
// Pulse/N: N-count waits one after the other, each timed from the caller's side. Counters, in
// ns beyond the exact length (N x 50 ms / 0x5100): min, median, p99, max; `short` counts the
// waits that ended before their length (it must stay 0).
// Overhead/...: one pass of a 2764 in real time as --realtime runs it; `ratio` is the wall time
// of the pass over the sum of its counted waits.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "common/program_state.h"
#include "device/passes.h"
#include "device/programming.h"
#include "host/clock/real_clock.h"
#include "host/script/script_keyboard.h"
#include "host/sim_card/sim_card_binding.h"
#include "platform/pc.h"

namespace eprom {
namespace {

using std::chrono::duration;
using std::chrono::steady_clock;

void Pulse(benchmark::State& state) {
  const auto counts = static_cast<uint32_t>(state.range(0));
  const double nominal = bench::exact_ns(counts);
  RealClock clock;
  std::vector<double> over;
  over.reserve(static_cast<std::size_t>(state.max_iterations));
  for (auto _ : state) {
    const auto t0 = steady_clock::now();
    clock.wait(counts);
    const auto t1 = steady_clock::now();
    const double ns = duration<double, std::nano>(t1 - t0).count();
    state.SetIterationTime(ns * 1e-9);
    over.push_back(ns - nominal);
  }
  bench::report_overshoot(state, over);
}
BENCHMARK(Pulse)->Arg(0x10)->Iterations(50000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(Pulse)->Arg(0x144)->Iterations(5000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(Pulse)->Arg(0x5100)->Iterations(100)->UseManualTime()->Unit(benchmark::kMillisecond);

// One pass as the launcher builds it for --realtime --keys: a real clock behind the program's
// observed clock, the simulated card on that clock.
void pass_overhead(benchmark::State& state, void (*pass)(Program&), std::string_view script) {
  double wall_ns = 0;
  double waited_ns = 0;
  for (auto _ : state) {
    RealClock real;
    ObservedClock clock(real);
    uint64_t counts = 0;
    clock.add_observer([&counts](uint32_t n) { counts += n; });
    PortBus bus;
    Options options;
    options.realtime = true;
    const auto card = make_sim_card(options, bus, clock);
    ScriptKeyboard keyboard(bench::script_keys(script));
    NoPrinter printer;
    NoDisk disk;
    SilentBell bell;
    Pc pc(keyboard, bus, clock, printer, disk, bell);
    auto prog = std::make_unique<Program>(pc);

    const auto t0 = steady_clock::now();
    pass(*prog);
    const double ns = duration<double, std::nano>(steady_clock::now() - t0).count();
    state.SetIterationTime(ns * 1e-9);
    wall_ns += ns;
    waited_ns += bench::exact_ns(counts);
  }
  state.counters["waits_ms"] = waited_ns / static_cast<double>(state.iterations()) / 1e6;
  state.counters["ratio"] = waited_ns > 0 ? wall_ns / waited_ns : 0;
}

void Overhead_Read2764(benchmark::State& state) { pass_overhead(state, EPROM_BUF, " "); }
BENCHMARK(Overhead_Read2764)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

void Overhead_ProgramIntelligent2764(benchmark::State& state) {
  pass_overhead(state, BURN_EPROM, "<Enter> ");
}
BENCHMARK(Overhead_ProgramIntelligent2764)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace eprom
