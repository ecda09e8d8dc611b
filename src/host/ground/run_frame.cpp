#include "host/ground/run_frame.h"

#include <csignal>
#include <cstring>
#include <exception>
#include <string>

#include "common/exit_status.h"
#include "host/ground/card_binding.h"
#include "host/ground/printable.h"
#include "host/ground/standard_streams.h"
#include "host/ground/start_error.h"
#include "host/ground/stop_signals.h"

namespace eprom {

namespace {

void ignore_write_signals() {
  struct sigaction sa {};
  sa.sa_handler = SIG_IGN;
  sigemptyset(&sa.sa_mask);
  for (const int sig : {SIGPIPE, SIGXFSZ}) sigaction(sig, &sa, nullptr);
}

std::string signal_text(int sig) {
  const char* name = strsignal(sig);
  return "signal " + std::to_string(sig) + (name != nullptr ? std::string(" (") + name + ")" : "");
}

int run_body(const std::function<int()>& body) {
  try {
    const int status = body();
    // A signal that came when nothing looked for it (a command with no waits, or after the
    // last of them): the work is done, and the run ends as a stopped one does.
    if (const int sig = StopSignals::caught(); sig != 0) {
      tell_error("stopped by " + signal_text(sig) + " as the run ended, its work done");
      return status_for_signal(sig);
    }
    return status;
  } catch (const StartError& e) {
    // A signal breaks off a wait of the start (opening a FIFO) with an error of its own.
    if (const int sig = StopSignals::caught(); sig != 0) return status_for_signal(sig);
    tell_error(e.what());
    return kStatusNotDone;
  } catch (const WriteBackFailed& e) {
    tell_error(e.what());
    return kStatusNotDone;
  } catch (const Interrupted& i) {
    return status_for_signal(i.signal);
  } catch (const std::exception& e) {
    tell_error(e.what());
    return kStatusNotDone;
  }
}

}  // namespace

int run_in_frame(const std::function<int()>& body) {
  if (!guard_standard_descriptors()) return kStatusNotDone;
  ignore_write_signals();
  // Caught until standard output is flushed: a signal in the program's last steps is held
  // like any other that comes during a clean-up.
  const StopSignals stop_signals;
  return finish_standard_output(run_body(body));
}

}  // namespace eprom
