#pragma once
// What several benchmarks build the same way: the 27512 in the simulated socket, keys from a
// script, and the overshoot counters of real-clock waits.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "host/clock/real_clock.h"
#include "host/script/script_keyboard.h"
#include "sim/chip_options.h"

namespace eprom::bench {

inline ChipOptions part_27512() {
  Result<ChipOptions> chip = parse_chip_options("27512");
  if (!chip) std::abort();
  return std::move(chip).value();
}

// The keys of a script that the benchmark itself wrote; a typing mistake there stops it.
inline std::vector<KeyPress> script_keys(std::string_view script) {
  Result<std::vector<KeyPress>> parsed = parse_key_script(script);
  if (!parsed) std::abort();
  return std::move(parsed).value();
}

// The exact length of a wait of `counts` counts: counts x 50 ms / 0x5100.
inline double exact_ns(uint64_t counts) {
  return static_cast<double>(counts) * static_cast<double>(kNanosPer50ms) /
         static_cast<double>(kCountsPer50ms);
}

// The value at quantile `q` of sorted values.
inline double quantile(const std::vector<double>& sorted, double q) {
  return sorted[std::min(sorted.size() - 1, static_cast<std::size_t>(q * sorted.size()))];
}

// Counters of the ns each wait took beyond its exact length: min, median, p99, p99.9, max, and
// `short`, the waits that ended early (it must stay 0).
inline void report_overshoot(benchmark::State& state, std::vector<double>& over) {
  if (over.empty()) return;
  std::sort(over.begin(), over.end());
  const auto at = [&over](double q) { return quantile(over, q); };
  state.counters["min"] = over.front();
  state.counters["median"] = at(0.5);
  state.counters["p99"] = at(0.99);
  state.counters["p99.9"] = at(0.999);
  state.counters["max"] = over.back();
  state.counters["short"] = static_cast<double>(
      std::count_if(over.begin(), over.end(), [](double ns) { return ns < 0; }));
}

}  // namespace eprom::bench
