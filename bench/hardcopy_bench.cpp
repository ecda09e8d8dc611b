// A whole 27512 listing (4,096 lines, 319,488 characters) in virtual time, to a file and to a
// command, with the printer binding the launcher uses.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "common/eprom_types.h"
#include "hardcopy/fake_socket.h"
#include "hardcopy/listing.h"
#include "host/printer/printer_targets.h"
#include "host/script/script_keyboard.h"
#include "platform/pc.h"

namespace eprom {
namespace {

std::vector<uint8_t> chip_bytes() {
  std::vector<uint8_t> bytes(0x10000);
  for (std::size_t a = 0; a < bytes.size(); ++a) bytes[a] = static_cast<uint8_t>(a * 37 + 5);
  return bytes;
}

// One listing of a 27512 on `printer`; the key at the install prompt is a blank.
void list_27512(Printer& printer) {
  VirtualClock clock;
  PortBus bus;
  testing::FakeSocket socket(bus, chip_bytes(), 0xFFFF);
  ScriptKeyboard keyboard({KeyPress{' ', 0x39}});
  NoDisk disk;
  SilentBell bell;
  Pc pc(keyboard, bus, clock, printer, disk, bell);
  auto prog = std::make_unique<Program>(pc);
  prog->P.ROM_TYPE = '7';
  prog->P.ROM_SIZE = kSize27512;
  prog->P.BUFSIZE = 0;
  H_COPY(*prog);
  printer.key_wait();
}

std::string scratch_file() {
  char name[] = "/tmp/eprom-bench-XXXXXX";
  const int fd = mkstemp(name);
  if (fd >= 0) close(fd);
  return name;
}

void BM_Listing27512ToFile(benchmark::State& state) {
  const std::string path = scratch_file();
  PathPrinter printer(path);
  for (auto _ : state) {
    list_27512(printer);
    state.PauseTiming();
    truncate(path.c_str(), 0);
    state.ResumeTiming();
  }
  std::remove(path.c_str());
  state.SetItemsProcessed(state.iterations() * 4096 * 78);
}
BENCHMARK(BM_Listing27512ToFile)->Unit(benchmark::kMillisecond);

void BM_Listing27512ToCommand(benchmark::State& state) {
  CommandPrinter printer("cat > /dev/null", true);
  for (auto _ : state) list_27512(printer);
  state.SetItemsProcessed(state.iterations() * 4096 * 78);
}
BENCHMARK(BM_Listing27512ToCommand)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace eprom
