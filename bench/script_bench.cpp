// Parsing a key script: one line of named keys, as a generated script has it.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "host/script/script_keyboard.h"

namespace eprom {
namespace {

void BM_OneLineOfNamedKeys(benchmark::State& state) {
  std::string script;
  for (int64_t i = 0; i < state.range(0); ++i) script += "<Down>";
  for (auto _ : state) {
    Result<std::vector<KeyPress>> keys = parse_key_script(script);
    benchmark::DoNotOptimize(keys.ok());
    benchmark::DoNotOptimize(keys.value().data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_OneLineOfNamedKeys)->Arg(4000)->Arg(40000)->Arg(400000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace eprom
