// Runs the whole program on the simulated card in a scratch directory, driven by arbitrary key
// sequences and with scratch files of arbitrary sizes and contents to load. After every key it
// checks that nothing outside the shown screen's memory was written, and between two key waits
// that the program does a bounded amount of work.

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/images/image_formats.h"
#include "host/launch/bindings.h"
#include "host/script/pc_keys.h"
#include "host/script/script_keyboard.h"
#include "host/terminal/speaker.h"
#include "menus/main_menu.h"

namespace {

using namespace eprom;

// The keys the fuzzer types, a byte picking one: letters but the two that end the program,
// digits, what file names and patterns are made of, the named keys, and last "q". The seed
// generator (scripts/make-fuzz-seeds.py) lists the same table.
const std::vector<KeyPress>& key_table() {
  static const std::vector<KeyPress> keys = [] {
    std::vector<KeyPress> k;
    for (const char* s = "abcdefghijklmnoprstuvwyzABCDEFGHIJKLMNOPRSTUVWYZ0123456789 .*?\\:/~$-_";
         *s != '\0'; ++s)
      k.push_back(key_for_char(static_cast<uint8_t>(*s)));
    for (KeyPress named : {kKeyEnter, kKeyEnter, kKeyEnter, kKeyEsc, kKeyUp, kKeyDown, kKeyLeft,
                           kKeyRight, kKeyHome, kKeyEnd, kKeyPgUp, kKeyPgDn, kKeyIns, kKeyDel,
                           kKeyBackspace, kKeyTab, function_key(1), function_key(10)})
      k.push_back(named);
    k.push_back(KeyPress{0xE9, 0});
    k.push_back(KeyPress{0x00, 0x00});
    k.push_back(key_for_char('q'));
    return k;
  }();
  return keys;
}

constexpr std::array<const char*, 7> kChips = {"2764",  "2764A",  "27128", "27128A",
                                               "27256", "27256A", "27512"};
constexpr std::array<const char*, 6> kFileNames = {"ROM.BIN", "rom.bin", "a", "long file name.dat",
                                                   "Dir.x",   "e"};

// Work the program may do between two key waits: a 27512 programming pass whose every byte
// fails fifteen times stays well inside it.
constexpr uint64_t kMaxStepsPerKey = 40'000'000;

struct Input {
  const uint8_t* data;
  std::size_t size;
  std::size_t pos = 0;
  bool empty() const { return pos >= size; }
  uint8_t byte() { return empty() ? 0 : data[pos++]; }
};

std::string g_scratch;

void clear_scratch() {
  DIR* d = opendir(".");
  if (d == nullptr) return;
  while (dirent* e = readdir(d)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    unlink(e->d_name);
  }
  closedir(d);
}

// Counts the bus accesses and waits since the last key, and stops a runaway at once.
class StepLimit final : public PortObserver {
 public:
  void port_out(uint16_t, uint8_t) override { step(); }
  void port_in(uint16_t, uint8_t) override { step(); }
  void step() {
    if (++steps_ > kMaxStepsPerKey) {
      std::fprintf(stderr, "no key wait after %llu steps\n",
                   static_cast<unsigned long long>(steps_));
      std::abort();
    }
  }
  void reset() { steps_ = 0; }

 private:
  uint64_t steps_ = 0;
};

// Keys from the fuzzer's bytes; at every wait the video memory beyond the 80x25 screen must
// still be as the first mode set left it.
class FuzzKeyboard final : public Keyboard {
 public:
  FuzzKeyboard(Input& input, StepLimit& limit) : input_(input), limit_(limit) {}
  void watch(const VideoMemory& video) { video_ = &video; }
  KeyPress read_key() override {
    check_memory();
    limit_.reset();
    if (input_.empty() || ++keys_ > 400) throw ScriptExhausted{};
    const auto& table = key_table();
    return table[input_.byte() % table.size()];
  }

 private:
  void check_memory() {
    if (video_ == nullptr) return;
    constexpr std::size_t kScreenBytes = kScreenRows * kRowBytes;
    if (beyond_screen_.empty()) {
      beyond_screen_.assign(video_->text.begin() + kScreenBytes, video_->text.end());
      return;
    }
    for (std::size_t i = 0; i < beyond_screen_.size(); ++i) {
      if (video_->text[kScreenBytes + i] != beyond_screen_[i]) {
        std::fprintf(stderr, "video memory written outside the screen at offset %zu\n",
                     kScreenBytes + i);
        std::abort();
      }
    }
  }
  Input& input_;
  StepLimit& limit_;
  const VideoMemory* video_ = nullptr;
  std::vector<uint8_t> beyond_screen_;
  int keys_ = 0;
};

void write_files(Input& in) {
  const int count = in.byte() % 4;
  for (int f = 0; f < count; ++f) {
    const char* name = kFileNames[in.byte() % kFileNames.size()];
    // Sizes from empty to beyond 64 KB, the contents the next bytes repeated.
    const std::size_t length = static_cast<std::size_t>(in.byte()) << (in.byte() % 10);
    const std::size_t seed_len = 1 + in.byte() % 16;
    std::vector<uint8_t> seed(seed_len);
    for (auto& b : seed) b = in.byte();
    FILE* out = std::fopen(name, "wb");
    if (out == nullptr) continue;
    for (std::size_t i = 0; i < length; ++i) std::fputc(seed[i % seed_len], out);
    std::fclose(out);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char tmpl[] = "/tmp/eprom-fuzz-XXXXXX";
  if (mkdtemp(tmpl) == nullptr || chdir(tmpl) != 0) std::abort();
  g_scratch = tmpl;
  std::atexit([] {
    clear_scratch();
    if (chdir("/") == 0) rmdir(g_scratch.c_str());
  });
  return 0;
}

// Every input is also an image file for the commands' readers: it gives an image or an
// ImageError, whatever it holds.
static void read_as_image(const uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (ImageFormat format :
       {ImageFormat::kByContent, ImageFormat::kIntel, ImageFormat::kMotorola}) {
    ImageReadRules rules;
    rules.format = format;
    rules.capacity = 0x2000;
    rules.part_name = "2764";
    rules.offset = size % 2 == 0 ? 0 : 0xE000;
    try {
      parse_image(text, "fuzz", rules);
    } catch (const ImageError&) {
    }
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  read_as_image(data, size);
  clear_scratch();
  Input in{data, size};
  Options options;
  options.chip = kChips[in.byte() % kChips.size()];
  options.printer = "printer.out";
  write_files(in);

  VirtualClock time_base;
  ObservedClock clock(time_base);
  PortBus bus;
  StepLimit limit;
  bus.set_observer(&limit);
  clock.add_observer([&limit](uint32_t) { limit.step(); });
  try {
    auto card = make_sim_card(options, bus, clock);
    auto printer = make_printer(options);
    auto files = make_files(options);
    FuzzKeyboard keyboard(in, limit);
    SilentBell bell;
    SpeakerBell speaker(bus, bell);
    Pc pc(keyboard, bus, clock, *printer, *files, bell);
    keyboard.watch(pc.video);
    auto prog = std::make_unique<Program>(pc);
    MAIN(*prog);
  } catch (const ScriptExhausted&) {
  }
  return 0;
}
