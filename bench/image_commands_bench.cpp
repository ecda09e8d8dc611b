// The whole process of `eprom convert` (raw to Intel HEX) and of `eprom checksum` (of an Intel
// HEX file) for images of 1, 8 and 64 KB in the 64 KB buffer, with the verdict and with -q: the
// verdict costs nothing beside the job, and both grow with the image, not with the buffer.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "host/binary.h"
#include "images/image_formats.h"

namespace eprom {
namespace {

using testing::ScratchDir;
using testing::write_file;

std::vector<uint8_t> code(std::size_t size) {
  std::vector<uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 31 + (i >> 8));
  return bytes;
}

void run_or_abort(const std::string& command) {
  if (std::system(command.c_str()) != 0) std::abort();
}

std::string in_dir(const ScratchDir& dir, const std::string& arguments) {
  return "cd '" + dir.path() + "' && '" + EPROM_BINARY + "' " + arguments + " >/dev/null";
}

// Args: the image's KB, and 1 for -q.
void BM_ConvertRawToHex(benchmark::State& state) {
  ScratchDir dir;
  const std::vector<uint8_t> bytes = code(static_cast<std::size_t>(state.range(0)) * 1024);
  write_file(dir.file("code.bin"), std::string(bytes.begin(), bytes.end()));
  const std::string command = in_dir(
      dir, std::string("convert ") + (state.range(1) != 0 ? "-q " : "") + "code.bin out.hex");
  for (auto _ : state) run_or_abort(command);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0) * 1024);
}
BENCHMARK(BM_ConvertRawToHex)
    ->ArgsProduct({{1, 8, 64}, {0, 1}})
    ->ArgNames({"KB", "quiet"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_ChecksumHex(benchmark::State& state) {
  ScratchDir dir;
  const std::vector<uint8_t> bytes = code(static_cast<std::size_t>(state.range(0)) * 1024);
  write_file(dir.file("code.hex"), format_image(bytes, ImageFormat::kIntel, 0));
  const std::string command =
      in_dir(dir, std::string("checksum ") + (state.range(1) != 0 ? "-q " : "") + "code.hex");
  for (auto _ : state) run_or_abort(command);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0) * 1024);
}
BENCHMARK(BM_ChecksumHex)
    ->ArgsProduct({{1, 8, 64}, {0, 1}})
    ->ArgNames({"KB", "quiet"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace eprom
