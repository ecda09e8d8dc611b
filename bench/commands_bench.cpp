// The one-shot commands: the whole process of `eprom read` against the menu's scripted read of
// the same part, the whole process of `eprom checksum` on a 64 KB HEX file, and the counted
// time of `eprom program` for a sparse image against the menu's full programming pass.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "commands/jobs.h"
#include "commands/operator_keyboard.h"
#include "device/card_control.h"
#include "device/programming.h"
#include "host/binary.h"
#include "images/image_formats.h"
#include "sim/chip_options.h"
#include "sim/sim_card.h"

namespace eprom {
namespace {

using testing::ScratchDir;
using testing::write_file;

void run_or_abort(const std::string& command) {
  if (std::system(command.c_str()) != 0) std::abort();
}

std::string binary() { return std::string("'") + EPROM_BINARY + "'"; }

void BM_CommandRead27512(benchmark::State& state) {
  ScratchDir dir;
  for (auto _ : state)
    run_or_abort("cd '" + dir.path() + "' && " + binary() + " read -q -t 27512 out.bin");
}
BENCHMARK(BM_CommandRead27512)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MenuRead27512(benchmark::State& state) {
  ScratchDir dir;
  write_file(dir.file("keys"), "s7m q");
  for (auto _ : state)
    run_or_abort("cd '" + dir.path() + "' && " + binary() + " --chip 27512 --keys keys");
}
BENCHMARK(BM_MenuRead27512)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CommandChecksum64kHex(benchmark::State& state) {
  ScratchDir dir;
  std::vector<uint8_t> bytes(0x10000);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 31);
  write_file(dir.file("image.hex"), format_image(bytes, ImageFormat::kIntel, 0));
  for (auto _ : state)
    run_or_abort("cd '" + dir.path() + "' && " + binary() + " checksum image.hex >/dev/null");
}
BENCHMARK(BM_CommandChecksum64kHex)->Unit(benchmark::kMillisecond)->UseRealTime();

// A PC with a simulated 27256 whose keyboard answers as a command's does, in virtual time, with
// every counted wait summed: all of them, and the program pulses (the waits longer than the
// settling wait) alone.
struct CountingPc {
  CountingPc() {
    clock.add_observer([this](uint32_t counts) {
      all += counts;
      if (counts > 0x10) pulses += counts;
    });
  }
  static ChipOptions part() {
    Result<ChipOptions> chip = parse_chip_options("27256");
    if (!chip) std::abort();
    return std::move(chip).value();
  }
  VirtualClock time;
  ObservedClock clock{time};
  PortBus bus;
  OperatorKeyboard keys;
  NoPrinter printer;
  NoDisk disk;
  SilentBell bell;
  SimCard card{part(), clock};
  PortBus::Attachment attachment = bus.attach(0x314, 0x318, card);
  Pc pc{keys, bus, clock, printer, disk, bell};
  Program prog{pc};
  uint64_t all = 0;
  uint64_t pulses = 0;
};

struct NoRecords final : StepRecorder {
  void operation_begins(Operation) override {}
  void operation_ends() override {}
  JobRecord last_record() override { return {}; }
};

// 4 KB of code at the start of a 32 KB image, 0xFF elsewhere.
Image sparse_image() {
  Image image(0x8000);
  for (uint32_t a = 0; a < 0x8000; ++a)
    image.set(a, a < 0x1000 ? static_cast<uint8_t>(a * 7 + (a >> 8)) : 0xFF);
  return image;
}

void BM_ProgramSparseImageAgainstMenuPass(benchmark::State& state) {
  const Image image = sparse_image();
  uint64_t command_all = 0, command_pulses = 0, menu_all = 0, menu_pulses = 0;
  for (auto _ : state) {
    CountingPc command;
    NoRecords records;
    JobContext ctx{command.prog, records, nullptr};
    const JobResult result = job_program(ctx, *find_eprom_type("27256"), image, {});
    if (result.status != kStatusGood) std::abort();
    command_all = command.all;
    command_pulses = command.pulses;

    // The menu's p over the whole image: its counted waits alone.
    state.PauseTiming();
    CountingPc menu;
    menu.prog.P.ROM_TYPE = '5';
    menu.prog.P.ROM_SIZE = kSize27256;
    menu.prog.P.BUFSIZE = 0x8000;
    std::copy(image.bytes.begin(), image.bytes.end(), menu.prog.BUFFER.begin());
    INIT_ROM(menu.prog);  // as the install prompt leaves the card
    program_pass(menu.prog);
    menu_all = menu.all;
    menu_pulses = menu.pulses;
    state.ResumeTiming();
  }
  state.counters["pulse_ratio"] = static_cast<double>(command_pulses) / menu_pulses;
  state.counters["counted_ratio"] = static_cast<double>(command_all) / menu_all;
  state.counters["command_counts"] = static_cast<double>(command_all);
  state.counters["menu_counts"] = static_cast<double>(menu_all);
}
BENCHMARK(BM_ProgramSparseImageAgainstMenuPass)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace eprom
