#include "host/shell/command_runner.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "commands/jobs.h"
#include "commands/operator_keyboard.h"
#include "common/part_numbers.h"
#include "host/clock/clock_choice.h"
#include "host/files/files_choice.h"
#include "host/files/image_files.h"
#include "host/ground/end_report.h"
#include "host/ground/file_ptr.h"
#include "host/ground/printable.h"
#include "host/ground/start_error.h"
#include "host/ground/stop_signals.h"
#include "host/ports/privileges.h"
#include "host/printer/printer_choice.h"
#include "host/record/recording_bindings.h"
#include "host/script/trace_writer.h"
#include "host/shell/fixture_prompts.h"
#include "host/shell/progress_bar.h"
#include "host/shell/record_steps.h"
#include "host/shell/write_back_verdict.h"
#include "host/terminal/key_wait_keyboard.h"
#include "host/terminal/speaker.h"
#include "host/terminal/terminal.h"
#include "host/wiring/card_choice.h"
#include "host/wiring/distinct_files.h"
#include "images/image_formats.h"
#include "record/record_json.h"

namespace eprom {

namespace {

int refuse(const std::string& message) {
  StopSignals::check();  // a signal that broke off opening a FIFO ends the run as any signal does
  tell_error(message);
  return kStatusBadUsage;
}

std::string type_list() {
  std::string names;
  for (const EpromType& t : kEpromTypes) {
    if (!names.empty()) names += ' ';
    names += type_name(t);
  }
  return names;
}

}  // namespace

int run_command(const Options& given) {
  Options options = given;
  const JobOptions& job = options.job;
  const bool is_checksum = job.command == "checksum";

  // Everything that can be refused is refused before the card is touched.
  const EpromType* type = nullptr;
  if (!is_checksum) {
    const PartLookup part = look_up_part(*job.type);
    type = part.type;
    if (!part.candidates.empty()) {
      std::string names;
      for (const EpromType* t : part.candidates)
        names += (names.empty() ? "" : " or ") + type_name(*t);
      return refuse("\"" + *job.type + "\" is catalogued as " + names + ": name the type with -t");
    }
    if (type == nullptr) {
      const std::string near = nearest_part_name(*job.type);
      return refuse("unknown type \"" + *job.type + "\"" +
                    (near.empty() ? "" : " (did you mean " + near + "?)") + "; the types: " +
                    type_list() + ", or a part number of the type screen's lists");
    }
    if (type->rom_size == kSizeMc68701 && job.command != "program")
      return refuse("the MC68701 is not read through the socket: only \"program\" takes it");
    if (type->rom_size == kSizeMc68701 && !isatty(STDIN_FILENO))
      return refuse(
          "program -t MC68701 waits for Enter at the fixture's instructions: "
          "standard input must be a terminal");
  }
  // Without --chip the simulated socket holds a part of the type the command names.
  if (type != nullptr && !options.chip_given && type->rom_size != kSizeMc68701)
    options.chip = type_name(*type);
  // The same bindings as the menu's, the card first: with it root goes for good (at once for
  // the simulated card, right after the grant for a real one), so that the image, the output
  // and the record's files are opened with the user's own rights. Nothing reaches the card's
  // ports until the job runs, so what is refused below is refused before the card is touched.
  const StopSignals stop_signals;
  const bool real_time = options.realtime || options.card != CardKind::kSim;
  std::unique_ptr<Clock> time_base = make_clock(real_time);
  ObservedClock clock(*time_base);
  clock.add_observer([](uint32_t) { StopSignals::check(); });
  PortBus bus;
  // The trace outlives the card, whose end may still drive the ports (a run broken off).
  FilePtr trace_file;
  std::unique_ptr<TraceWriter> trace;
  SystemIdCalls ids;
  Options card_options = options;
  if (is_checksum) {  // no card is needed: an unused simulated one gives up root all the same
    card_options.card = CardKind::kSim;
    card_options.socket.reset();
    card_options.fixture.reset();
  }
  std::unique_ptr<CardBinding> card = make_card(card_options, bus, clock, ids);
  refuse_shared_files(card_options);

  std::optional<Image> image;
  if (job.command == "program" || job.command == "verify" || is_checksum) {
    ImageReadRules rules;
    rules.format = job.format;
    rules.capacity = is_checksum ? kBufferBytes : type->size;
    rules.part_name = is_checksum ? "buffer" : type_name(*type);
    rules.offset = job.offset;
    rules.start = job.start.value_or(0);
    rules.truncate = job.truncate;
    try {
      image = read_image_file(job.operands.at(0), rules);
    } catch (const ImageError& e) {
      return refuse(e.what());
    }
  }
  ImageFormat written_format = ImageFormat::kRaw;
  if (job.command == "read") {
    written_format = format_to_write(job.format, job.operands.at(0), job.offset, type->size);
    if (const std::string problem =
            writing_problem(written_format, job.offset, type->size, "the " + type_name(*type));
        !problem.empty())
      return refuse(problem);
    if (const std::string problem = output_file_problem(job.operands.at(0)); !problem.empty())
      return refuse("cannot write \"" + job.operands[0] + "\": " + problem);
  }
  RecordOutputs outputs;  // --log and --map are opened, or refused, now
  if (std::string error; !outputs.open(options.log, options.map, error)) return refuse(error);
  EndReport late_failures;  // a printer command that failed after its job, or was ended
  std::unique_ptr<JobPrinter> host_printer =
      make_printer(options, [&card] { card->release_in_child(); });
  host_printer->set_stop_check(&StopSignals::check);
  host_printer->add_failure_after_job_listener(
      [&late_failures](const std::string& message) { late_failures.add(message); });
  RecordingPrinter printer(*host_printer, options.printer.value_or(kDefaultPrinterFile));
  std::unique_ptr<DosFiles> files = make_files();
  if (options.trace) {
    trace_file.reset(std::fopen(options.trace->c_str(), "w"));
    if (!trace_file) throw StartError("cannot write the trace file \"" + *options.trace + "\"");
    trace = std::make_unique<TraceWriter>(trace_file.release(), *options.trace);
    bus.set_observer(trace.get());
    clock.add_observer([w = trace.get()](uint32_t counts) { w->wait(counts); });
  }

  OperatorKeyboard answers;
  KeyWaitKeyboard keyboard(answers, printer, clock);
  SilentBell bell;
  std::unique_ptr<SpeakerBell> speaker;
  if (options.card == CardKind::kSim) speaker = std::make_unique<SpeakerBell>(bus, bell);
  Pc pc(keyboard, bus, clock, printer, *files, bell);
  auto prog = std::make_unique<Program>(pc);

  RecordSteps steps(options, real_time, *prog, bus, clock, printer, outputs);

  std::unique_ptr<ProgressBar> bar;
  if (!job.quiet && !job.json && isatty(STDERR_FILENO)) {
    bar = std::make_unique<ProgressBar>(*prog, stderr);
    clock.add_observer([b = bar.get()](uint32_t counts) { b->wait(counts); });
  }
  FixturePrompts fixture(pc.video);
  if (type != nullptr && type->rom_size == kSizeMc68701)
    answers.set_operator([&fixture] { return fixture(); });

  JobContext ctx{*prog, steps, bar.get()};
  JobResult result;
  try {
    if (job.command == "read")
      result = job_read(ctx, *type);
    else if (job.command == "program")
      result = job_program(ctx, *type, *image, {job.standard_algorithm, job.all, job.verify});
    else if (job.command == "verify")
      result = job_verify(ctx, *type, *image);
    else if (job.command == "blank")
      result = job_blank(ctx, *type);
    else if (job.command == "list")
      result = job_list(ctx, *type);
    else
      result = job_checksum(ctx, *image);
  } catch (const Interrupted& i) {
    // The card bindings put the card idle as the exception leaves this function.
    if (bar) bar->finished();
    std::fprintf(stderr, "eprom: %s broken off by signal %d (%s); the card is left idle\n",
                 job.command.c_str(), i.signal, strsignal(i.signal));
    throw;
  }
  printer.key_wait();  // the listing is one finished job

  int status = result.status;
  // The socket file is written at every idle of the card: one that failed is lost work.
  if (const auto failures = card->take_write_back_failures(); !failures.empty()) {
    mark_not_saved(result.report);
    result.errors.insert(result.errors.end(), failures.begin(), failures.end());
    if (status == kStatusGood) status = kStatusBadUsage;
  }
  if (job.command == "read" && status == kStatusGood) {
    std::string text;
    std::string why;
    try {
      text = format_image(result.part, written_format, job.offset);
    } catch (const ImageError& e) {
      why = e.what();
    }
    if (!why.empty() ||
        !write_image(job.operands[0], {reinterpret_cast<const uint8_t*>(text.data()), text.size()},
                     why)) {
      result.errors.push_back("the part was read, but \"" + job.operands[0] +
                              "\" could not be written: " + why);
      status = kStatusBadUsage;
    }
  }
  if (job.json) {
    for (const JobRecord& r : result.records) std::printf("%s\n", record_json(r).c_str());
  } else if (!job.quiet) {
    for (const std::string& line : result.report) std::printf("%s\n", printable(line).c_str());
  }
  for (const std::string& line : result.errors) tell_error(line);
  for (const std::string& line : late_failures.take()) {
    tell_error(line);
    if (status == kStatusGood) status = kStatusPartFailed;
  }
  // A record or trace that lost lines is an output that could not be written.
  std::vector<std::string> lost = outputs.finish();
  if (trace)
    if (std::string why = trace->close(); !why.empty()) lost.push_back(why);
  for (const std::string& line : lost) {
    tell_error(line);
    if (status == kStatusGood) status = kStatusBadUsage;
  }
  return status;  // standard output is flushed, and checked, as the program ends
}

}  // namespace eprom
