#include "host/shell/command_signals.h"

#include <unistd.h>

#include <csignal>

#include "host/terminal/terminal.h"

namespace eprom {

namespace {

volatile std::sig_atomic_t g_signal = 0;

extern "C" void on_command_signal(int sig) {
  if (g_signal != 0) _exit(128 + sig);
  g_signal = sig;
}

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

}  // namespace

CommandSignals::CommandSignals() {
  g_signal = 0;
  struct sigaction sa {};
  sa.sa_handler = on_command_signal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // a read of standard input comes back to look at the flag
  for (int sig : kSignals) sigaction(sig, &sa, nullptr);
}

CommandSignals::~CommandSignals() {
  for (int sig : kSignals) std::signal(sig, SIG_DFL);
}

void CommandSignals::check() {
  if (g_signal != 0) throw Interrupted{g_signal};
}

}  // namespace eprom
