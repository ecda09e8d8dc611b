#include "host/launch/launcher.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>

#include "host/launch/bindings.h"
#include "host/script/screen_dump.h"
#include "host/script/script_keyboard.h"
#include "host/script/trace_writer.h"
#include "host/terminal/key_wait_keyboard.h"
#include "host/terminal/speaker.h"
#include "host/terminal/terminal.h"
#include "menus/main_menu.h"

namespace eprom {

namespace {

constexpr int kStatusScriptUsedUp = 3;
constexpr uint32_t kSettleWaitCounts = 0x10;

std::string read_script(const std::string& path) {
  std::ostringstream text;
  if (path == "-") {
    text << std::cin.rdbuf();
    return text.str();
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) throw StartError("cannot read the key script \"" + path + "\"");
  text << in.rdbuf();
  return text.str();
}

struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f != nullptr) std::fclose(f);
  }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

FilePtr open_for_writing(const std::string& path, const char* what) {
  FilePtr f(std::fopen(path.c_str(), "w"));
  if (!f) {
    throw StartError(std::string("cannot write the ") + what + " file \"" + path +
                     "\": " + std::strerror(errno));
  }
  return f;
}

// The file was opened at start, so that a name that cannot be written is refused before the
// card is driven, not found out when the run is over.
void write_screen(FilePtr file, const std::string& path, const VideoMemory& video) {
  const std::string text = dump_screen(video);
  const bool written = std::fwrite(text.data(), 1, text.size(), file.get()) == text.size();
  if (std::fclose(file.release()) != 0 || !written)
    std::fprintf(stderr, "eprom: cannot write the screen file \"%s\"\n", path.c_str());
}

// On the simulated card the speaker's tone becomes a bell; a real card's binding has the PC's
// own speaker ports.
std::unique_ptr<SpeakerBell> speaker_for(const Options& options, PortBus& bus, Bell& bell) {
  if (options.card != CardKind::kSim) return nullptr;
  return std::make_unique<SpeakerBell>(bus, bell);
}

// Runs the program; a used-up script ends it with status 3.
int run_main(Program& prog) {
  try {
    return MAIN(prog);
  } catch (const ScriptExhausted&) {
    return kStatusScriptUsedUp;
  }
}

}  // namespace

int run_program(const Options& options) {
  // The card comes first: a real-port grant drops privileges before anything else is opened.
  // A real card must see real pulse widths, so its waits always take real time.
  const bool real_time = options.realtime || options.card != CardKind::kSim;
  std::unique_ptr<Clock> time_base = make_clock(real_time);
  ObservedClock program_clock(*time_base);
  PortBus bus;
  std::unique_ptr<CardBinding> card = make_card(options, bus, program_clock);

  std::unique_ptr<Printer> printer = make_printer(options);
  std::unique_ptr<DosFiles> files = make_files(options);

  FilePtr screen_file;
  if (options.screen) screen_file = open_for_writing(*options.screen, "screen");
  FilePtr trace_file;
  std::unique_ptr<TraceWriter> trace;
  if (options.trace) {
    trace_file = open_for_writing(*options.trace, "trace");
    trace = std::make_unique<TraceWriter>(trace_file.get());
    bus.set_observer(trace.get());
    program_clock.add_observer([w = trace.get()](uint32_t counts) { w->wait(counts); });
  }

  if (options.keys) {
    std::vector<KeyPress> keys;
    std::string error;
    if (!parse_key_script(read_script(*options.keys), keys, error)) throw StartError(error);
    ScriptKeyboard script(std::move(keys));
    KeyWaitKeyboard keyboard(script, *printer);
    SilentBell bell;
    const auto speaker = speaker_for(options, bus, bell);
    Pc pc(keyboard, bus, program_clock, *printer, *files, bell);
    auto prog = std::make_unique<Program>(pc);
    const int status = run_main(*prog);
    if (screen_file) write_screen(std::move(screen_file), *options.screen, pc.video);
    return status;
  }

  std::string why;
  if (!Terminal::available(why)) throw StartError(why);
  Terminal terminal;
  const auto speaker = speaker_for(options, bus, terminal);
  // The screen is brought up to date only at the short settling waits, which every pass has
  // for every byte: a refresh inside a program pulse would make that pulse longer.
  program_clock.add_observer([&terminal](uint32_t counts) {
    if (counts <= kSettleWaitCounts) terminal.busy();
  });
  KeyWaitKeyboard keyboard(terminal, *printer);
  Pc pc(keyboard, bus, program_clock, *printer, *files, terminal);
  terminal.show(pc.video);
  auto prog = std::make_unique<Program>(pc);
  return MAIN(*prog);
}

}  // namespace eprom
