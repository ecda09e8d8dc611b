/*
 * Wires the test PC together and runs the program on it. The Rig constructor sends port accesses
 * and clock waits into one TraceRecorder, so their relative order is kept; keys fills the
 * keyboard, which must happen before run_main plays the script.
 */
#include "harness.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "menus/main_menu.h"

namespace eprom::testing {

void TraceRecorder::port_out(uint16_t port, uint8_t value) {
  char line[16];
  std::snprintf(line, sizeof line, "OUT %03X %02X", port, value);
  lines.emplace_back(line);
}

void TraceRecorder::port_in(uint16_t port, uint8_t value) {
  char line[16];
  std::snprintf(line, sizeof line, "IN %03X %02X", port, value);
  lines.emplace_back(line);
}

void TraceRecorder::wait(uint32_t counts) {
  char line[16];
  std::snprintf(line, sizeof line, "WAIT %04X", counts);
  lines.emplace_back(line);
}

Rig::Rig() {
  bus.set_observer(&trace);
  clock.add_observer([this](uint32_t counts) { trace.wait(counts); });
}

void Rig::keys(std::string_view script) {
  const Result<std::vector<KeyPress>> parsed = parse_key_script(script);
  // A failed ASSERT returns from keys alone, so run still calls run_main afterwards.
  ASSERT_TRUE(parsed.ok()) << parsed.error();
  keyboard.append(parsed.value());
}

int Rig::run_main() {
  try {
    return MAIN(prog);
  } catch (const ScriptExhausted&) {
    // The exception unwinds MAIN wherever it asked for a key, leaving screen and trace as they
    // stood.
    return 3;
  }
}

std::string Rig::row(int r) const { return text(r, 0, kScreenCols); }

std::string Rig::text(int r, int c, int len) const {
  std::string s;
  for (int i = 0; i < len; ++i) s += static_cast<char>(pc.video.char_at(r, c + i));
  return s;
}

std::vector<std::string> Rig::trace_from(std::size_t from) const {
  return {trace.lines.begin() + static_cast<std::ptrdiff_t>(from), trace.lines.end()};
}

}  // namespace eprom::testing
