// The menu's save and the directory browser's listing in a folder that holds nothing and in
// one of 10,000 files: what a big folder adds to each. The folder is made under TMPDIR (or
// /tmp), so the disk it is on decides what a save's syncs cost; run it with TMPDIR=/dev/shm
// to see the program's own work alone.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench_support.h"
#include "common/program_state.h"
#include "files/directory.h"
#include "files/load_save.h"
#include "host/files/host_files.h"
#include "host/script/script_keyboard.h"

namespace eprom {
namespace {

// A scratch folder of `count` empty files that is the current directory while it lives. Their
// names fit 8+3, or with `long_names` half of them are long and listed under aliases, as in a
// folder of dumps.
class Folder {
 public:
  Folder(int64_t count, bool long_names) : previous_(std::filesystem::current_path()) {
    std::string templ = (std::filesystem::temp_directory_path() / "eprom-bench-XXXXXX").string();
    if (mkdtemp(templ.data()) == nullptr) std::abort();
    path_ = templ;
    std::filesystem::current_path(path_);
    for (int64_t i = 0; i < count; ++i) {
      char name[32];
      std::snprintf(name, sizeof name,
                    !long_names || i % 2 == 0 ? "R%05lld.BIN" : "firmware-dump-%05lld.bin",
                    static_cast<long long>(i));
      const int fd = ::open(name, O_WRONLY | O_CREAT | O_EXCL, 0644);
      if (fd < 0) std::abort();
      ::close(fd);
    }
  }
  ~Folder() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

 private:
  std::filesystem::path previous_;
  std::filesystem::path path_;
};

// The menu's PC with the host's files, as it starts: the 2764 selected, so a save writes 8 KB.
struct Bench {
  explicit Bench(const benchmark::State& state) : folder(state.range(0), state.range(1) != 0) {}
  void keys(const char* script) { keyboard.append(bench::script_keys(script)); }

  Folder folder;
  VirtualClock clock;
  PortBus bus;
  ScriptKeyboard keyboard;
  NoPrinter printer;
  HostFiles disk;
  SilentBell bell;
  Pc pc{keyboard, bus, clock, printer, disk, bell};
  Program prog{pc};
};

// An empty folder, and 10,000 files with names that fit 8+3 and with long ones among them.
void folders(benchmark::internal::Benchmark* b) {
  b->ArgNames({"files", "long"})->Args({0, 0})->Args({10000, 0})->Args({10000, 1});
}

// One run of `routine` an iteration, with `script` typed for it.
void run_typed(benchmark::State& state, const char* script, void (*routine)(Program&)) {
  Bench b(state);
  for (auto _ : state) {
    b.keys(script);
    routine(b.prog);
  }
}

// A save over a file of that name: the usual save of a session, each after the one before.
void BM_SaveOverAFile(benchmark::State& state) { run_typed(state, "IMAGE.BIN<Enter>", SAVE); }
BENCHMARK(BM_SaveOverAFile)->Apply(folders)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A save under a name the folder does not hold yet.
void BM_SaveANewFile(benchmark::State& state) {
  Bench b(state);
  for (auto _ : state) {
    b.keys("NEW.BIN<Enter>");
    SAVE(b.prog);
    state.PauseTiming();
    ::unlink("NEW.BIN");
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SaveANewFile)->Apply(folders)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The browser opened on "*.*" and left with Esc: the search and its first 100 names.
void BM_BrowserListing(benchmark::State& state) { run_typed(state, "<Esc>", DISPLAY); }
BENCHMARK(BM_BrowserListing)->Apply(folders)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
}  // namespace eprom
