#pragma once
// A PC for tests: scripted keys, virtual time, every port access and wait recorded, and the
// real program on top. Each test builds its own.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/program_state.h"
#include "host/script/screen_dump.h"
#include "host/script/script_keyboard.h"
#include "host/terminal/speaker.h"
#include "platform/clock.h"
#include "platform/dos_files.h"
#include "platform/pc.h"
#include "platform/port_bus.h"
#include "platform/printer.h"

namespace eprom::testing {

// Records the bus and the waits in the --trace notation: "OUT 317 06", "IN 318 FF", "WAIT 0144".
class TraceRecorder final : public PortObserver {
 public:
  void port_out(uint16_t port, uint8_t value) override;
  void port_in(uint16_t port, uint8_t value) override;
  void wait(uint32_t counts);
  std::vector<std::string> lines;
};

class CountingBell final : public Bell {
 public:
  void ring() override { ++rings; }
  int rings = 0;
};

// The pieces of a PC, in the order they must be built. Tests may replace `printer` and `files`
// through the pointers before the program first uses them, and attach devices to `bus`.
struct Rig {
  Rig();

  // Feeds the keys of a script in the --keys notation; the test fails on a bad script.
  void keys(std::string_view script);
  // Runs MAIN with what has been fed: 0 when the program ended, 3 when the script ran out.
  int run_main();
  int run(std::string_view script) {
    keys(script);
    return run_main();
  }

  std::string row(int r) const;                   // the 80 characters of a row
  std::string text(int r, int c, int len) const;  // part of a row
  uint8_t attr(int r, int c) const { return pc.video.attr_at(r, c); }
  std::string screen() const { return dump_screen(pc.video); }
  int beeps() const { return speaker.tones(); }
  // Trace lines from index `from` on, and the index where the next one will go.
  std::vector<std::string> trace_from(std::size_t from) const;
  std::size_t trace_mark() const { return trace.lines.size(); }

  VirtualClock time_base;
  ObservedClock clock{time_base};
  PortBus bus;
  TraceRecorder trace;
  ScriptKeyboard keyboard;
  NoPrinter no_printer;
  NoDisk no_disk;
  CountingBell bell;
  SpeakerBell speaker{bus, bell};
  Printer* printer = &no_printer;
  DosFiles* files = &no_disk;
  // Forwards to whatever `printer` and `files` point at when the program calls.
  struct PrinterProxy final : Printer {
    explicit PrinterProxy(Rig& r) : rig(r) {}
    uint8_t print_char(uint8_t ch) override { return rig.printer->print_char(ch); }
    Rig& rig;
  } printer_proxy{*this};
  struct FilesProxy final : DosFiles {
    explicit FilesProxy(Rig& r) : rig(r) {}
    DosResult open(const char* n, uint8_t a) override { return rig.files->open(n, a); }
    DosResult create(const char* n, uint16_t a) override { return rig.files->create(n, a); }
    DosResult read(uint16_t h, uint8_t* d, uint32_t c) override { return rig.files->read(h, d, c); }
    DosResult write(uint16_t h, const uint8_t* d, uint32_t c) override {
      return rig.files->write(h, d, c);
    }
    DosResult close(uint16_t h) override { return rig.files->close(h); }
    void set_dta(uint8_t* dta) override { rig.files->set_dta(dta); }
    DosResult find_first(const char* p, uint16_t a) override { return rig.files->find_first(p, a); }
    DosResult find_next() override { return rig.files->find_next(); }
    DosResult delete_fcb(const uint8_t* fcb) override { return rig.files->delete_fcb(fcb); }
    DosResult get_attributes(const char* n) override { return rig.files->get_attributes(n); }
    DosResult create_temp(char* p, uint16_t a) override { return rig.files->create_temp(p, a); }
    DosResult rename(const char* o, const char* n) override { return rig.files->rename(o, n); }
    DosResult delete_file(const char* n) override { return rig.files->delete_file(n); }
    Rig& rig;
  } files_proxy{*this};
  Pc pc{keyboard, bus, clock, printer_proxy, files_proxy, bell};
  Program prog{pc};
};

}  // namespace eprom::testing
