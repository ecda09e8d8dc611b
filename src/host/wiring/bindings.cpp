#include "host/wiring/bindings.h"

#include <utility>

#include "host/clock/clock_choice.h"
#include "host/files/files_choice.h"
#include "host/ground/printable.h"
#include "host/ground/start_error.h"
#include "host/ground/stop_signals.h"
#include "host/printer/printer_choice.h"
#include "host/record/record_setup.h"
#include "host/wiring/card_choice.h"
#include "host/wiring/distinct_files.h"
#include "record/record_json.h"

namespace eprom {

namespace {

// A real card must see real pulse widths, so its waits always take real time.
bool in_real_time(const Options& options) {
  return options.realtime || options.card != CardKind::kSim;
}

Options checked(const Options& options) {
  check_start(options);
  return options;
}

const char* card_name(CardKind card) {
  switch (card) {
    case CardKind::kSim: return "sim";
    case CardKind::kPorts: return "ports";
    case CardKind::kDevPort: return "devport";
  }
  return "sim";
}

RecordAsked record_asked(const Options& options) {
  return {card_name(options.card), options.station, options.job.command, options.arguments};
}

// The card for a job that does not drive it: a simulated one with nothing in its socket.
Options card_options(const Options& options, CardUse use) {
  if (use == CardUse::kDriven) return options;
  Options unused = options;
  unused.card = CardKind::kSim;
  unused.socket.reset();
  unused.fixture.reset();
  return unused;
}

}  // namespace

Bindings::Bindings(const Options& options, CardUse card_use)
    : options_(checked(options)),
      real_time_(in_real_time(options)),
      time_base_(make_clock(real_time_)),
      clock_(*time_base_) {
  const Options card_given = card_options(options_, card_use);
  // The simulated card only reads the time, which the observed clock would pass on anyway.
  card_ = make_card(card_given, bus_, *time_base_, ids_);
  try {
    refuse_shared_files(card_given);
  } catch (...) {
    card_->refused();
    throw;
  }
}

Bindings::~Bindings() = default;

void Bindings::open_outputs() {
  // A printer command must not inherit the card: no port grant, no /dev/port.
  host_printer_ = make_printer(printer_asked(options_), [this] { card_->release_in_child(); });
  host_printer_->set_stop_check(&StopSignals::check);
  host_printer_->add_failure_after_job_listener(
      [this](const LateFailure& failure) { heard_late(failure); });
  host_files_ = make_files();
  printer_.emplace(*host_printer_, options_.printer.value_or(kDefaultPrinterFile));
  files_.emplace(*host_files_);
  // The record's files are opened before anything runs, so that one that cannot be written
  // is refused at once; what fails later is told when the run ends.
  if (const Result<void> opened = outputs_.open(options_.log, options_.map); !opened)
    throw StartError(opened.error());
  if (options_.trace) {
    trace_ = std::make_unique<TraceWriter>(open_for_writing(*options_.trace, "trace").release(),
                                           *options_.trace);
    bus_.set_observer(trace_.get());  // its waits are the session's to add (host/wiring/session.h)
  }
}

void Bindings::sound_speaker_on(Bell& bell) {
  if (options_.card == CardKind::kSim) speaker_ = std::make_unique<SpeakerBell>(bus_, bell);
}

void Bindings::start_record(const Program& prog) {
  recorder_ = std::make_unique<JobRecorder>(prog, record_setup(record_asked(options_), real_time_));
  recorder_->attach(bus_, clock_);
  recorder_->add_sink([this](const JobRecord& r) { outputs_.write(r); });
  printer_->tell(*recorder_);
  files_->tell(*recorder_);
}

void Bindings::operation_begins(Operation operation) {
  files_->forget_failure();
  if (recorder_) recorder_->operation_begins(operation);
}

void Bindings::operation_broken_off(const std::string& reason) {
  if (recorder_) recorder_->broken_off(reason);
}

void Bindings::operation_ends() {
  ending_operation_ = true;
  host_printer_->key_wait();
  ending_operation_ = false;
  if (recorder_) recorder_->operation_ends();
}

void Bindings::fault_shown(std::string_view message) { files_->fault_shown(message); }

const JobRecord* Bindings::last_record() const { return recorder_ ? recorder_->last() : nullptr; }

void Bindings::set_part(std::optional<uint32_t> part) {
  if (recorder_) recorder_->set_part(part);
}

void Bindings::write_log_line(const std::string& json) {
  outputs_.write_line(recorder_ ? with_invocation(json, recorder_->invocation()) : json);
}

uint32_t Bindings::take_sequence() { return recorder_ ? recorder_->take_sequence() : 0; }

void Bindings::heard_late(const LateFailure& failure) {
  // A command's exit status is known only once its job has ended, which an operation's end
  // brings about; a failure told at any other time belongs to no operation.
  if (ending_operation_ && recorder_)
    recorder_->printer_fault({failure.message, failure.exit_status});
  late_.add(failure.message);
}

std::vector<std::string> Bindings::close_outputs() {
  std::vector<std::string> lost = outputs_.finish();
  if (trace_)
    if (std::string why = trace_->close(); !why.empty()) lost.push_back(std::move(why));
  return lost;
}

std::vector<std::string> Bindings::take_late_failures() { return late_.take(); }

}  // namespace eprom
