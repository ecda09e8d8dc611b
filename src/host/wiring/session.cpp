/*
 * Builds the PC and the program over one set of bindings and hooks observers to the bindings'
 * clock. Both public constructors go through the private one and then add their observers. Those
 * hold a reference or a pointer, so the terminal and the trace writer must outlast the clock's
 * last wait.
 */
#include "host/wiring/session.h"

#include <utility>

#include "host/ground/stop_signals.h"

namespace eprom {

namespace {

constexpr uint32_t kSettleWaitCounts = 0x10;

// Checks for a stop signal at every wait, through a plain call: it is every wait of a pass.
class StopAtWaits final : public WaitWatcher {
 public:
  void counted_wait(uint32_t /*counts*/) override { StopSignals::check(); }
};

// It holds nothing, so one serves every clock, and outlives the last wait of each.
WaitWatcher& stop_at_waits() {
  static StopAtWaits watcher;
  return watcher;
}

}  // namespace

// Checked first, so a pending signal is seen before another key is taken.
KeyPress StopCheckedKeyboard::read_key() {
  StopSignals::check();
  return inner_.read_key();
}

// Members are built in their declared order, each from earlier ones: checked_, keyboard_, pc_,
// prog_.
Session::Session(Bindings& bindings, Keyboard& keys, bool stop_checked_keys, Bell* bell)
    : bindings_(bindings),
      checked_(stop_checked_keys ? std::optional<StopCheckedKeyboard>(std::in_place, keys)
                                 : std::nullopt),
      keyboard_(checked_ ? *checked_ : keys, bindings.printer(), bindings.clock()),
      pc_(keyboard_, bindings.bus(), bindings.clock(), bindings.printer(), bindings.files(),
          bell != nullptr ? *bell : silent_),
      prog_(std::make_unique<Program>(pc_)) {
  bindings.sound_speaker_on(pc_.bell);
}

Session::Session(Bindings& bindings, Terminal& terminal)
    : Session(bindings, terminal, false, &terminal) {
  add_trace_observer();
  bindings.clock().add_observer([&terminal](uint32_t counts) {
    // A wait of 16 counts still refreshes the screen; one of 17 does not.
    if (counts <= kSettleWaitCounts) terminal.busy();
  });
  terminal.show(pc_.video);
}

Session::Session(Bindings& bindings, Keyboard& keys, Keys kind)
    : Session(bindings, keys, kind == Keys::kScript, nullptr) {
  // Just one of the two tests holds, so the trace is added once, before or after the stop check.
  if (kind == Keys::kScript) add_trace_observer();
  bindings.clock().add_observer(stop_at_waits());
  if (kind == Keys::kCommand) add_trace_observer();
}

void Session::add_trace_observer() {
  if (TraceWriter* trace = bindings_.trace())
    bindings_.clock().add_observer([trace](uint32_t counts) { trace->wait(counts); });
}

void Session::start_record(bool operations_told) {
  bindings_.start_record(*prog_);
  if (operations_told) prog_->operations = &bindings_;
}

void Session::add_wait_observer(WaitWatcher& observer) { bindings_.clock().add_observer(observer); }

}  // namespace eprom
