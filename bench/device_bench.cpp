// The device passes on a 27512 in the simulated socket, in virtual time: what one pass costs
// the host, with the screen going to video memory as it always does.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

#include "bench_support.h"
#include "common/eprom_types.h"
#include "device/passes.h"
#include "device/programming.h"
#include "device/status_line.h"
#include "host/script/script_keyboard.h"
#include "sim/chip_options.h"
#include "sim/sim_card.h"

namespace eprom {
namespace {

// A PC with a 27512 in the socket, the 27512 selected and a buffer that differs at every
// address of the part.
struct Bench {
  Bench() {
    prog.P.ROM_TYPE = '7';
    prog.P.ROM_SIZE = kSize27512;
    prog.P.BUFSIZE = 0;
    for (std::size_t i = 0; i < prog.BUFFER.size(); ++i)
      prog.BUFFER[i] = static_cast<uint8_t>(i * 7 + (i >> 8) * 13);
  }
  void keys(const char* script) { keyboard.append(bench::script_keys(script)); }

  VirtualClock clock;
  PortBus bus;
  ScriptKeyboard keyboard;
  NoPrinter printer;
  NoDisk disk;
  SilentBell bell;
  SimCard card{bench::part_27512(), clock};
  PortBus::Attachment attachment = bus.attach(0x314, 0x318, card);
  Pc pc{keyboard, bus, clock, printer, disk, bell};
  Program prog{pc};
};

void run_pass(benchmark::State& state, void (*pass)(Program&), bool part_holds_buffer) {
  Bench b;
  if (part_holds_buffer) b.card.insert(b.prog.BUFFER);
  for (auto _ : state) {
    b.keys(" ");
    pass(b.prog);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 0x10000);
}

void BM_Read27512(benchmark::State& state) { run_pass(state, EPROM_BUF, true); }
void BM_BlankCheck27512(benchmark::State& state) { run_pass(state, BLANK_TEST, false); }
void BM_Verify27512(benchmark::State& state) { run_pass(state, VER_EPROM_BUF, true); }

void BM_ProgramIntelligent27512(benchmark::State& state) {
  Bench b;
  for (auto _ : state) {
    state.PauseTiming();
    b.card.erase();
    state.ResumeTiming();
    b.keys("<Enter> ");
    BURN_EPROM(b.prog);
  }
  if (b.card.contents() != b.prog.BUFFER) state.SkipWithError("the part does not hold the buffer");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 0x10000);
}

// The status line's share of a programming pass: the pass, then as many status lines as it
// wrote (one a byte, each byte taking one pulse), timed alone. `status_share` is the second
// over the first.
void BM_StatusLineShareOfProgramming27512(benchmark::State& state) {
  using std::chrono::steady_clock;
  Bench b;
  steady_clock::duration pass{};
  steady_clock::duration status{};
  for (auto _ : state) {
    state.PauseTiming();
    b.card.erase();
    state.ResumeTiming();
    b.keys("<Enter> ");
    const auto t0 = steady_clock::now();
    BURN_EPROM(b.prog);
    const auto t1 = steady_clock::now();
    for (uint32_t a = 0; a < 0x10000; ++a) {
      b.prog.P.ADDR_CNT = static_cast<uint16_t>(a);
      PRINT_ADDR(b.prog);
    }
    status += steady_clock::now() - t1;
    pass += t1 - t0;
  }
  state.counters["status_share"] =
      static_cast<double>(status.count()) / static_cast<double>(pass.count());
}

BENCHMARK(BM_Read27512)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlankCheck27512)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Verify27512)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProgramIntelligent27512)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StatusLineShareOfProgramming27512)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace eprom
