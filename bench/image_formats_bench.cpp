// The image codec alone: 64 KB of a part written as Intel HEX and as S-records, and read back
// from that text, in memory (the whole process against objcopy's is scripts/bench-images.py).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "images/image_formats.h"

namespace eprom {
namespace {

std::vector<uint8_t> part_bytes() {
  std::vector<uint8_t> bytes(0x10000);
  std::mt19937 random(1);
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
  return bytes;
}

ImageReadRules part_27512() {
  ImageReadRules rules;
  rules.capacity = 0x10000;
  rules.part_name = "27512";
  return rules;
}

void BM_WriteImage(benchmark::State& state, ImageFormat format) {
  const std::vector<uint8_t> bytes = part_bytes();
  for (auto _ : state) benchmark::DoNotOptimize(format_image(bytes, format, 0));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK_CAPTURE(BM_WriteImage, IntelHex64k, ImageFormat::kIntel);
BENCHMARK_CAPTURE(BM_WriteImage, SRecords64k, ImageFormat::kMotorola);

void BM_ReadImage(benchmark::State& state, ImageFormat format) {
  const std::string text = format_image(part_bytes(), format, 0);
  const ImageReadRules rules = part_27512();
  for (auto _ : state) benchmark::DoNotOptimize(parse_image(text, "image", rules));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * 0x10000));
}
BENCHMARK_CAPTURE(BM_ReadImage, IntelHex64k, ImageFormat::kIntel);
BENCHMARK_CAPTURE(BM_ReadImage, SRecords64k, ImageFormat::kMotorola);

}  // namespace
}  // namespace eprom
