// Real time: how close the counted waits come to their length, and how much a whole pass on the
// simulated card costs beyond its waits.
//
//   build/eprom_bench --benchmark_filter='Pulse|Overhead'
//
// Run it with every core busy with other processes too: that is where waits run late.
//
// Pulse/N: N-count waits one after the other, each timed from the caller's side, on the clock
// as --realtime makes it (real-time scheduling where the process may). Counters, in ns beyond
// the exact length (N x 50 ms / 0x5100): min, median, p99, p99.9, max; `short` counts the
// waits that ended before their length (it must stay 0); `cpu` is the waiting thread's processor
// time over the wall time; `wake_p99.9`, `wake_max`, `rests`, `stall`, `ours_p99.9` and
// `ours_max` tell the machine's share of the lateness from the program's (stall_watch.h).
// Margin/M: first Intelligent pulses with the spin margin M us (the clock sleeps to M before
// each end and spins the rest; 1000 spins all through): how late the waits end against what
// the spinning costs, from which RealClock::kSpinMargin is chosen.
// Overhead/...: one pass of a 2764 in real time as --realtime runs it; `ratio` is the wall time
// of the pass over the sum of its counted waits, `cpu` its processor time over its wall time.

#include <benchmark/benchmark.h>
#include <time.h>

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
#include "host/terminal/key_wait_keyboard.h"
#include "platform/pc.h"
#include "stall_watch.h"

namespace eprom {
namespace {

using bench::StallWatch;
using bench::TimedWaits;
using bench::WatchedSleep;
using std::chrono::duration;
using std::chrono::steady_clock;

double cpu_ns(clockid_t which) {
  timespec t{};
  clock_gettime(which, &t);
  return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

double process_cpu_ns() { return cpu_ns(CLOCK_PROCESS_CPUTIME_ID); }

// Times `counts`-count waits on the clock --realtime makes, with the spin margin `margin`, in one
// pass from ready() to rest(), with the machine's stalls watched.
void time_waits(benchmark::State& state, std::chrono::nanoseconds margin, uint32_t counts) {
  auto watched = std::make_unique<WatchedSleep>();
  WatchedSleep& sleep = *watched;
  RealClock clock(std::move(watched), std::make_unique<FifoScheduling>(), margin);
  const double nominal = bench::exact_ns(counts);
  TimedWaits waits(static_cast<std::size_t>(state.max_iterations));
  StallWatch watch;
  clock.ready();
  clock.wait(1);  // the pass under way, real-time scheduling taken
  // The waiting thread's own: the watch's threads take processors of their own.
  const double cpu0 = cpu_ns(CLOCK_THREAD_CPUTIME_ID);
  const auto wall0 = steady_clock::now();
  for (auto _ : state) {
    sleep.take();
    const auto t0 = steady_clock::now();
    clock.wait(counts);
    const auto t1 = steady_clock::now();
    state.SetIterationTime(duration<double>(t1 - t0).count());
    waits.add(t0, t1, nominal, sleep.take());
  }
  const double wall = duration<double, std::nano>(steady_clock::now() - wall0).count();
  state.counters["cpu"] = (cpu_ns(CLOCK_THREAD_CPUTIME_ID) - cpu0) / wall;
  clock.rest();
  bench::report_waits(state, waits, &watch);
}

void Pulse(benchmark::State& state) {
  time_waits(state, RealClock::kSpinMargin, static_cast<uint32_t>(state.range(0)));
}
BENCHMARK(Pulse)->Arg(0x10)->Iterations(50000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(Pulse)->Arg(0x144)->Iterations(5000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(Pulse)->Arg(0x5100)->Iterations(100)->UseManualTime()->Unit(benchmark::kMillisecond);

void Margin(benchmark::State& state) {
  time_waits(state, std::chrono::microseconds(state.range(0)), 0x144);
}
BENCHMARK(Margin)
    ->DenseRange(0, 100, 25)
    ->Arg(150)
    ->Arg(200)
    ->Arg(300)
    ->Arg(1000)
    ->Iterations(5000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// One pass as the launcher builds it for --realtime --keys: a real clock behind the program's
// observed clock, the simulated card on that clock.
void pass_overhead(benchmark::State& state, void (*pass)(Program&), std::string_view script) {
  double wall_ns = 0;
  double waited_ns = 0;
  double cpu_ns = 0;
  for (auto _ : state) {
    RealClock real(std::make_unique<SystemSleep>(), std::make_unique<FifoScheduling>());
    ObservedClock clock(real);
    uint64_t counts = 0;
    clock.add_observer([&counts](uint32_t n) { counts += n; });
    PortBus bus;
    const auto card = make_sim_card(SimCardAsked{}, bus, clock);
    ScriptKeyboard script_keys(bench::script_keys(script));
    NoPrinter printer;
    KeyWaitKeyboard keyboard(script_keys, printer, clock);
    NoDisk disk;
    SilentBell bell;
    Pc pc(keyboard, bus, clock, printer, disk, bell);
    auto prog = std::make_unique<Program>(pc);

    const double cpu0 = process_cpu_ns();
    const auto t0 = steady_clock::now();
    pass(*prog);
    const double ns = duration<double, std::nano>(steady_clock::now() - t0).count();
    cpu_ns += process_cpu_ns() - cpu0;
    state.SetIterationTime(ns * 1e-9);
    wall_ns += ns;
    waited_ns += bench::exact_ns(counts);
  }
  state.counters["waits_ms"] = waited_ns / static_cast<double>(state.iterations()) / 1e6;
  state.counters["ratio"] = waited_ns > 0 ? wall_ns / waited_ns : 0;
  state.counters["cpu"] = wall_ns > 0 ? cpu_ns / wall_ns : 0;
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
