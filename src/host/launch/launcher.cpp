#include "host/launch/launcher.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "host/clock/clock_choice.h"
#include "host/files/files_choice.h"
#include "host/ground/end_report.h"
#include "host/ground/file_ptr.h"
#include "host/ground/printable.h"
#include "host/ground/start_error.h"
#include "host/ground/stop_signals.h"
#include "host/printer/printer_choice.h"
#include "host/record/record_outputs.h"
#include "host/record/record_setup.h"
#include "host/record/recording_bindings.h"
#include "host/script/screen_dump.h"
#include "host/script/script_keyboard.h"
#include "host/script/trace_writer.h"
#include "host/terminal/key_wait_keyboard.h"
#include "host/terminal/speaker.h"
#include "host/terminal/terminal.h"
#include "host/wiring/card_choice.h"
#include "host/wiring/distinct_files.h"
#include "menus/main_menu.h"
#include "record/job_record.h"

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
// A screen that could not be written is a lost output: the run's status says so.
int write_screen(FilePtr file, const std::string& path, const VideoMemory& video, int status) {
  const std::string text = dump_screen(video);
  const bool written = std::fwrite(text.data(), 1, text.size(), file.get()) == text.size();
  if (std::fclose(file.release()) == 0 && written) return status;
  std::fprintf(stderr, "eprom: cannot write the screen file \"%s\"\n", printable(path).c_str());
  return status == 0 || status == kStatusScriptUsedUp ? 2 : status;
}

// On the simulated card the speaker's tone becomes a bell; a real card's binding has the PC's
// own speaker ports.
std::unique_ptr<SpeakerBell> speaker_for(const Options& options, PortBus& bus, Bell& bell) {
  if (options.card != CardKind::kSim) return nullptr;
  return std::make_unique<SpeakerBell>(bus, bell);
}

// Without a terminal a stop signal is seen at every key of the script (and at every counted
// wait, through the clock).
class StopCheckedKeyboard final : public Keyboard {
 public:
  explicit StopCheckedKeyboard(Keyboard& inner) : inner_(inner) {}
  KeyPress read_key() override {
    StopSignals::check();
    return inner_.read_key();
  }

 private:
  Keyboard& inner_;
};

// Runs the program; a used-up script ends it with status 3.
int run_main(Program& prog) {
  try {
    return MAIN(prog);
  } catch (const ScriptExhausted&) {
    return kStatusScriptUsedUp;
  }
}

// The job record of a run that asked for one (--log, --map): the bindings it listens to, and
// the recorder once the program it reads exists.
class Recording final : public OperationObserver {
 public:
  Recording(const Options& options, bool real_time, JobPrinter& printer, DosFiles& files)
      : options_(options),
        real_time_(real_time),
        host_printer_(printer),
        printer_(printer, options.printer.value_or(kDefaultPrinterFile)),
        files_(files) {
    std::string error;
    if (!outputs_.open(options.log, options.map, error)) throw StartError(error);
    // A command's exit status is known only once its job has ended, which an operation's end
    // brings about; a failure told at any other time belongs to no operation.
    printer.add_failure_after_job_listener([this](const std::string& message) {
      if (ending_ && recorder_) recorder_->printer_fault({message, exit_status_in(message)});
    });
  }

  Printer& printer() { return printer_; }
  DosFiles& files() { return files_; }
  std::vector<std::string> finish() { return outputs_.finish(); }

  // Starts recording the program's operations on this bus and clock.
  void start(Program& prog, PortBus& bus, ObservedClock& clock) {
    recorder_ = std::make_unique<JobRecorder>(prog, record_setup(options_, real_time_));
    recorder_->attach(bus, clock);
    recorder_->add_sink([this](const JobRecord& r) { outputs_.write(r); });
    printer_.tell(*recorder_);
    files_.tell(*recorder_);
    prog.pc.operations = this;
  }

  void operation_begins(char key) override { recorder_->operation_begins(key); }
  // The printer's job ends here rather than at the menu's key wait that follows at once, so
  // that the record has the whole of it.
  void operation_ends() override {
    ending_ = true;
    host_printer_.key_wait();
    ending_ = false;
    recorder_->operation_ends();
  }

 private:
  static std::optional<int> exit_status_in(const std::string& message) {
    static constexpr std::string_view kExited = "exited with status ";
    const std::size_t at = message.find(kExited);
    if (at == std::string::npos) return std::nullopt;
    int status = 0;
    for (std::size_t i = at + kExited.size();
         i < message.size() && std::isdigit(static_cast<unsigned char>(message[i])) != 0; ++i)
      status = status * 10 + (message[i] - '0');
    return status;
  }

  const Options& options_;
  bool real_time_;
  JobPrinter& host_printer_;
  RecordOutputs outputs_;
  RecordingPrinter printer_;
  RecordingFiles files_;
  std::unique_ptr<JobRecorder> recorder_;
  bool ending_ = false;
};

// What the record's files and the trace lost is told when the run ends, after the terminal,
// and fails a run that went well (status 2: an output that could not be written).
int after_lost_outputs(int status, std::optional<Recording>& recording, TraceWriter* trace,
                       EndReport& report) {
  std::vector<std::string> lost;
  if (recording) lost = recording->finish();
  if (trace != nullptr)
    if (std::string why = trace->close(); !why.empty()) lost.push_back(why);
  for (const std::string& message : lost) report.add(message);
  return lost.empty() || status != 0 ? status : 2;
}

}  // namespace

int run_program(const Options& options) {
  check_start(options);
  const StopSignals stop_signals;
  EndReport end_report;  // told after everything else has ended
  // A real card must see real pulse widths, so its waits always take real time.
  const bool real_time = options.realtime || options.card != CardKind::kSim;
  std::unique_ptr<Clock> time_base = make_clock(real_time);
  ObservedClock program_clock(*time_base);
  PortBus bus;
  // The trace outlives the card, whose end may still drive the ports (a run broken off).
  FilePtr trace_file;
  std::unique_ptr<TraceWriter> trace;
  // The card comes first, and with it root goes for good (at once for the simulated card,
  // right after the grant for a real one): no file, not even a key script, nor the terminal
  // may be opened before this line.
  SystemIdCalls ids;
  std::unique_ptr<CardBinding> card = make_card(options, bus, program_clock, ids);
  card->end_run_on_failed_write_back();
  refuse_shared_files(options);

  // A printer command must not inherit the card: no port grant, no /dev/port.
  std::unique_ptr<JobPrinter> printer =
      make_printer(options, [&card] { card->release_in_child(); });
  printer->set_stop_check(&StopSignals::check);
  printer->add_failure_after_job_listener(
      [&end_report](const std::string& message) { end_report.add(message); });
  std::unique_ptr<DosFiles> files = make_files();
  // The record's files are opened before anything runs, so that one that cannot be written
  // is refused at once; what fails later is told when the run ends, after the terminal.
  std::optional<Recording> recording;
  if (options.log || options.map) recording.emplace(options, real_time, *printer, *files);
  Printer& pc_printer = recording ? recording->printer() : *printer;
  DosFiles& pc_files = recording ? recording->files() : *files;

  FilePtr screen_file;
  if (options.screen) screen_file = open_for_writing(*options.screen, "screen");
  if (options.trace) {
    trace_file = open_for_writing(*options.trace, "trace");
    trace = std::make_unique<TraceWriter>(trace_file.release(), *options.trace);
    bus.set_observer(trace.get());
    program_clock.add_observer([w = trace.get()](uint32_t counts) { w->wait(counts); });
  }

  if (options.keys) {
    program_clock.add_observer([](uint32_t) { StopSignals::check(); });
    std::vector<KeyPress> keys;
    std::string error;
    if (!parse_key_script(read_script(*options.keys), keys, error)) throw StartError(error);
    ScriptKeyboard script(std::move(keys));
    StopCheckedKeyboard checked(script);
    KeyWaitKeyboard keyboard(checked, *printer, program_clock);
    SilentBell bell;
    const auto speaker = speaker_for(options, bus, bell);
    Pc pc(keyboard, bus, program_clock, pc_printer, pc_files, bell);
    auto prog = std::make_unique<Program>(pc);
    if (recording) recording->start(*prog, bus, program_clock);
    int status = run_main(*prog);
    if (screen_file)
      status = write_screen(std::move(screen_file), *options.screen, pc.video, status);
    return after_lost_outputs(status, recording, trace.get(), end_report);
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
  KeyWaitKeyboard keyboard(terminal, *printer, program_clock);
  Pc pc(keyboard, bus, program_clock, pc_printer, pc_files, terminal);
  terminal.show(pc.video);
  auto prog = std::make_unique<Program>(pc);
  if (recording) recording->start(*prog, bus, program_clock);
  return after_lost_outputs(MAIN(*prog), recording, trace.get(), end_report);
}

}  // namespace eprom
