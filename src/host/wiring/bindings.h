#pragma once
// What both front ends run the program on, the menu and a shell command alike: made from the
// options in one order, so that they get the same clock, bus, card, printer, files, trace,
// record outputs and speaker, and the same fault the same message.
//
// The order is the program's safety (the stop signals are the frame's, caught for the whole
// run): the clock, the bus and the card (and with it root, gone for good: at once for the
// simulated card, right after the grant for a real one); then, with the user's own rights,
// what the user named: the printer, the files, --log and --map, --trace. Nothing reaches the
// card's ports before the program runs, so a binding refused at start (StartError) is refused
// before the card is touched.
//
// A failure found later, where nobody could be told at the time (a printer command that
// failed after its listing had come back as printed), is told on standard error when the
// bindings end, after the terminal is the shell's again, unless a front end has taken it to
// tell itself.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/operation_observer.h"
#include "common/program_state.h"
#include "host/files/host_files.h"
#include "host/ground/card_binding.h"
#include "host/ground/end_report.h"
#include "host/ground/file_ptr.h"
#include "host/ground/privileges.h"
#include "host/options/options.h"
#include "host/printer/printer_targets.h"
#include "host/record/record_outputs.h"
#include "host/record/recording_bindings.h"
#include "host/script/trace_writer.h"
#include "host/terminal/speaker.h"
#include "platform/clock.h"
#include "platform/pc.h"
#include "platform/port_bus.h"
#include "record/job_record.h"

namespace eprom {

// Whether the run drives the card: a job on the buffer alone (a checksum) gets an unused
// simulated card, which gives up root all the same.
enum class CardUse { kDriven, kUnused };

class Bindings final : public OperationObserver {
 public:
  // Checks the options a start checks (check_start), then binds the clock (real time for a
  // real card or --realtime), the bus and the card, and refuses an output that is the same
  // file as an input or another output (refuse_shared_files). Throws StartError.
  explicit Bindings(const Options& options, CardUse card_use = CardUse::kDriven);
  ~Bindings() override;
  Bindings(const Bindings&) = delete;
  Bindings& operator=(const Bindings&) = delete;

  // The printer, the DOS files, --log and --map, and --trace. Throws StartError. A command
  // reads its image between the two steps: after root has gone, before its outputs are made.
  void open_outputs();

  bool real_time() const { return real_time_; }
  CardBinding& card() { return *card_; }
  ObservedClock& clock() { return clock_; }
  PortBus& bus() { return bus_; }
  // The printer and the files as the PC has them (after open_outputs()).
  Printer& printer() { return *printer_; }
  DosFiles& files() { return *files_; }
  // The --trace file (after open_outputs()), or none; it hears the bus from then on, and the
  // clock's waits where the session adds it among the clock's observers.
  TraceWriter* trace() { return trace_.get(); }
  // On the simulated card the speaker's tone becomes a ring of `bell`; a real card's binding
  // has the PC's own speaker ports.
  void sound_speaker_on(Bell& bell);

  // Starts the job record of the program's operations, which the program tells of its
  // operations through this object: it hears the bus, the clock and the printer's and the
  // files' faults, and each finished record goes to --log and --map.
  void start_record(const Program& prog);
  void operation_begins(Operation operation) override;
  // The printer's job ends first, so that the record has the whole of it, a printer command's
  // exit status at its end included.
  void operation_ends() override;
  // A signal broke the run off: the record, where there is one, says so (JobRecorder::broken_off).
  void operation_broken_off(const std::string& reason);
  void fault_shown(std::string_view message) override;
  const JobRecord* last_record() const;
  // A series of parts: the records from now on are of this part; a line of the series' own
  // (JSON, with the sequence number take_sequence() gave it) goes to --log after them.
  void set_part(std::optional<uint32_t> part);
  uint32_t take_sequence();
  void write_log_line(const std::string& json);
  // The recorder itself (after start_record()), for what only a command knows: its image file.
  JobRecorder& recorder() { return *recorder_; }

  // Ends the record's files and the trace; gives what they lost, a message each.
  std::vector<std::string> close_outputs();

  // The failures found after their job, for a front end that tells them itself; what is not
  // taken is told when the bindings end, with whatever else is told then.
  std::vector<std::string> take_late_failures();
  void tell_at_end(const std::string& message) { late_.add(message); }

 private:
  void heard_late(const LateFailure& failure);

  // Declared in the order that lets each part outlive what uses it: the trace outlives the
  // card, whose end may still drive the ports; the record outputs outlive the recorder.
  Options options_;
  EndReport late_;  // told on standard error as the last thing the bindings do
  bool real_time_;
  std::unique_ptr<Clock> time_base_;
  ObservedClock clock_;
  PortBus bus_;
  RecordOutputs outputs_;
  std::unique_ptr<TraceWriter> trace_;
  SystemIdCalls ids_;
  std::unique_ptr<CardBinding> card_;
  std::unique_ptr<JobPrinter> host_printer_;
  std::unique_ptr<HostFiles> host_files_;
  std::optional<RecordingPrinter> printer_;
  std::optional<RecordingFiles> files_;
  std::unique_ptr<SpeakerBell> speaker_;
  std::unique_ptr<JobRecorder> recorder_;
  bool ending_operation_ = false;
};

}  // namespace eprom
