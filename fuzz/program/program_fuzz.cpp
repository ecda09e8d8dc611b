// The whole program on the simulated card in a scratch directory, driven by arbitrary key
// sequences and with scratch files of arbitrary sizes and contents to load, and a printer
// that goes off line where the input says. After every key it checks that nothing outside the
// shown screen's memory was written.
//
// An input is: a part byte, a printer byte, a count of scratch files (each: name index, size
// byte, shift byte, seed length, seed bytes), then one byte per key, an index into the key
// table. Small parts, small files and a printer that stays on line are what most values give;
// the input has to ask for the larger ones. Each input may make a bounded number of port
// accesses and waits, so that the fuzzer tries many short runs rather than a few long passes;
// the replay built for the tests lifts that bound and instead stops a program that does not
// come back to a key wait within what the longest pass can need.

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/fuzz_input.h"
#include "host/files/files_choice.h"
#include "host/script/pc_keys.h"
#include "host/script/script_keyboard.h"
#include "host/sim_card/sim_card_binding.h"
#include "host/terminal/speaker.h"
#include "menus/main_menu.h"

namespace {

using namespace eprom;
using fuzz::FuzzInput;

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
constexpr int kMaxKeys = 400;

#ifdef EPROM_FUZZ_REPLAY
constexpr uint64_t kStepsPerInput = UINT64_MAX;
#else
// About 10 ms of work under the sanitizers: a few whole passes over a 2764.
constexpr uint64_t kStepsPerInput = 400'000;
#endif
// Work the program may do between two key waits: a 27512 programming pass whose every byte
// fails fifteen times stays well inside it.
constexpr uint64_t kMaxStepsPerKey = 40'000'000;

// The input's share of work is spent: not a fault, the run just ends here.
struct BudgetSpent {};

// Counts the bus accesses and waits: ends the run when the input's share is spent, and stops
// a runaway between two key waits at once.
class StepLimit final : public PortObserver {
 public:
  void port_out(uint16_t, uint8_t) override { step(); }
  void port_in(uint16_t, uint8_t) override { step(); }
  void step() {
    if (++total_ > kStepsPerInput) throw BudgetSpent{};
    if (++since_key_ > kMaxStepsPerKey) {
      std::fprintf(stderr, "no key wait after %llu steps\n",
                   static_cast<unsigned long long>(since_key_));
      std::abort();
    }
  }
  void key_wait() { since_key_ = 0; }

 private:
  uint64_t total_ = 0;
  uint64_t since_key_ = 0;
};

// Keys from the fuzzer's bytes; at every wait the video memory beyond the 80x25 screen must
// still be as the first mode set left it.
class FuzzKeyboard final : public Keyboard {
 public:
  FuzzKeyboard(FuzzInput& input, StepLimit& limit, Printer& printer)
      : input_(input), limit_(limit), printer_(printer) {}
  void watch(const VideoMemory& video) { video_ = &video; }
  KeyPress read_key() override {
    check_memory();
    limit_.key_wait();
    printer_.key_wait();
    if (input_.empty() || ++keys_ > kMaxKeys) throw ScriptExhausted{};
    const auto& table = key_table();
    return table[input_.below(table.size())];
  }

 private:
  void check_memory() {
    if (video_ == nullptr) return;
    constexpr std::size_t kScreenBytes = kScreenRows * kRowBytes;
    const uint8_t* beyond = video_->text.data() + kScreenBytes;
    const std::size_t length = video_->text.size() - kScreenBytes;
    if (beyond_screen_.empty()) {
      beyond_screen_.assign(beyond, beyond + length);
      return;
    }
    if (std::memcmp(beyond, beyond_screen_.data(), length) != 0) {
      std::size_t i = 0;
      while (beyond[i] == beyond_screen_[i]) ++i;
      std::fprintf(stderr, "video memory written outside the screen at offset %zu\n",
                   kScreenBytes + i);
      std::abort();
    }
  }
  FuzzInput& input_;
  StepLimit& limit_;
  Printer& printer_;
  const VideoMemory* video_ = nullptr;
  std::vector<uint8_t> beyond_screen_;
  int keys_ = 0;
};

// Printer 0 in memory: on line, or off line from the character the input names on (time-out
// or out of paper), for the rest of that job, as a printer that is switched off and on again.
class FuzzPrinter final : public Printer {
 public:
  explicit FuzzPrinter(uint8_t setting) : setting_(setting) {}
  uint8_t print_char(uint8_t) override {
    // Most settings keep it on line; the high ones take it off after 16 * n characters.
    if (setting_ >= 0xF0 && ++printed_ > 16u * (setting_ & 0x0F)) {
      return (setting_ & 1) != 0 ? kPrinterTimeOut : kPrinterOutOfPaper | kPrinterIoError;
    }
    return kPrinterSelected | kPrinterNotBusy;
  }
  void key_wait() override { printed_ = 0; }

 private:
  uint8_t setting_;
  unsigned printed_ = 0;
};

std::string g_scratch;

void clear_scratch() {
  DIR* d = opendir(".");
  if (d == nullptr) return;
  while (dirent* e = readdir(d)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    if (unlink(e->d_name) != 0) rmdir(e->d_name);
  }
  closedir(d);
}

const char* part_for(uint8_t b) {
  // Most bytes give a 2764 or 2764A; the last few give each type.
  return b < 0xF0 ? kChips[b & 1] : kChips[(b & 0x0F) % kChips.size()];
}

void write_files(FuzzInput& in) {
  const std::size_t count = in.below(4);
  std::vector<uint8_t> contents;
  for (std::size_t f = 0; f < count; ++f) {
    const char* name = kFileNames[in.below(kFileNames.size())];
    // Sizes from empty to beyond 64 KB, a few KB at most unless the shift byte is high; the
    // contents the next bytes repeated.
    const uint8_t size = in.byte();
    const uint8_t shift = in.byte();
    const std::size_t length = static_cast<std::size_t>(size)
                               << (shift < 0xF0 ? shift % 5 : shift % 10);
    const std::size_t seed_len = 1 + in.below(16);
    uint8_t seed[16];
    for (std::size_t i = 0; i < seed_len; ++i) seed[i] = in.byte();
    contents.resize(length);
    for (std::size_t i = 0; i < length; ++i) contents[i] = seed[i % seed_len];
    FILE* out = std::fopen(name, "wb");
    if (out == nullptr) continue;
    if (!contents.empty()) std::fwrite(contents.data(), 1, contents.size(), out);
    std::fclose(out);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string tmpl = (access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp");
  tmpl += "/eprom-fuzz-XXXXXX";
  if (mkdtemp(tmpl.data()) == nullptr || chdir(tmpl.c_str()) != 0) std::abort();
  g_scratch = tmpl;
  std::atexit([] {
    clear_scratch();
    if (chdir("/") == 0) rmdir(g_scratch.c_str());
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  clear_scratch();
  FuzzInput in(data, size);
  SimCardAsked options;
  options.chip = part_for(in.byte());
  FuzzPrinter printer(in.byte());
  write_files(in);

  VirtualClock time_base;
  ObservedClock clock(time_base);
  PortBus bus;
  StepLimit limit;
  bus.set_observer(&limit);
  clock.add_observer([&limit](uint32_t) { limit.step(); });
  try {
    auto card = make_sim_card(options, bus, clock);
    auto files = make_files();
    FuzzKeyboard keyboard(in, limit, printer);
    SilentBell bell;
    SpeakerBell speaker(bus, bell);
    Pc pc(keyboard, bus, clock, printer, *files, bell);
    keyboard.watch(pc.video);
    auto prog = std::make_unique<Program>(pc);
    MAIN(*prog);
  } catch (const ScriptExhausted&) {
  } catch (const BudgetSpent&) {
  }
  return 0;
}
