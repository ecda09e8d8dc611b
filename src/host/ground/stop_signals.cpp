#include "host/ground/stop_signals.h"

#include <unistd.h>

#include <algorithm>
#include <csignal>

namespace eprom {

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};
// Ignored for good: a write past the file-size limit fails with EFBIG, and the code that made
// it reports it.
constexpr int kIgnoredSignals[] = {SIGXFSZ};
// What a child gets back besides the caught ones: the ignored signals, and SIGPIPE, which the
// printer binding ignores so that a command that has gone is a printer not on line.
constexpr int kChildDefaults[] = {SIGXFSZ, SIGPIPE};

// What the handler may touch.
volatile std::sig_atomic_t g_signal = 0;
termios g_settings;
bool g_have_settings = false;
char g_restore[128];
std::size_t g_restore_size = 0;

extern "C" void on_stop_signal(int sig) {
  if (g_signal != 0) {
    if (g_have_settings) tcsetattr(STDIN_FILENO, TCSANOW, &g_settings);
    if (g_restore_size > 0) {
      const ssize_t ignored = write(STDOUT_FILENO, g_restore, g_restore_size);
      (void)ignored;
    }
    _exit(128 + sig);
  }
  g_signal = sig;
}

void set_action(int sig, void (*handler)(int)) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no SA_RESTART: a blocked wait is to come back and see the flag
  sigaction(sig, &sa, nullptr);
}

}  // namespace

StopSignals::StopSignals() {
  g_signal = 0;
  for (const int sig : kStopSignals) set_action(sig, on_stop_signal);
  for (const int sig : kIgnoredSignals) set_action(sig, SIG_IGN);
}

StopSignals::~StopSignals() {
  clear_terminal_restore();
  for (const int sig : kStopSignals) set_action(sig, SIG_DFL);
  // SIGXFSZ stays ignored: whatever ends after this object may still write.
}

void StopSignals::check() {
  if (g_signal != 0) throw Interrupted{g_signal};
}

int StopSignals::caught() { return g_signal; }

void StopSignals::set_terminal_restore(const termios* settings, const char* bytes,
                                       std::size_t size) {
  // The handler must never see half of it.
  clear_terminal_restore();
  if (settings != nullptr) g_settings = *settings;
  const std::size_t n = std::min(size, sizeof g_restore);
  std::copy_n(bytes, n, g_restore);
  g_have_settings = settings != nullptr;
  g_restore_size = n;
}

void StopSignals::clear_terminal_restore() {
  g_restore_size = 0;
  g_have_settings = false;
}

void StopSignals::defaults_for_child() {
  for (const int sig : kStopSignals) set_action(sig, SIG_DFL);
  for (const int sig : kChildDefaults) set_action(sig, SIG_DFL);
}

}  // namespace eprom
