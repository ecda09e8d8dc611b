#include "host/ground/stop_signals.h"

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>

namespace eprom {

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};
// The watchdog of the clean-up: SIGALRM, armed by the first stop signal.
constexpr int kWatchdog = SIGALRM;
// What a child gets back besides the caught ones: the signals the program ignores for good.
constexpr int kChildDefaults[] = {SIGXFSZ, SIGPIPE};

// What the handler may touch.
volatile std::sig_atomic_t g_signal = 0;
timespec g_first_at{};
termios g_settings;
bool g_have_settings = false;
char g_restore[128];
std::size_t g_restore_size = 0;

// Appends `text` and a number to a message, with nothing but what a handler may call.
std::size_t append(char* to, std::size_t at, std::size_t size, const char* text) {
  for (; *text != '\0' && at < size; ++text) to[at++] = *text;
  return at;
}

std::size_t append_number(char* to, std::size_t at, std::size_t size, unsigned number) {
  char digits[12];
  std::size_t n = 0;
  do {
    digits[n++] = static_cast<char>('0' + number % 10);
    number /= 10;
  } while (number != 0);
  while (n > 0 && at < size) to[at++] = digits[--n];
  return at;
}

// The clean-up hangs: the terminal is put back, the user told, and the process ends at once.
[[noreturn]] void cut_short(int by) {
  if (g_have_settings) tcsetattr(STDIN_FILENO, TCSANOW, &g_settings);
  if (g_restore_size > 0) {
    const ssize_t ignored = write(STDOUT_FILENO, g_restore, g_restore_size);
    (void)ignored;
  }
  char text[256];
  std::size_t n = append(text, 0, sizeof text, "eprom: the clean-up after signal ");
  n = append_number(text, n, sizeof text, static_cast<unsigned>(g_signal));
  if (by == kWatchdog) {
    n = append(text, n, sizeof text, " did not end in ");
    n = append_number(text, n, sizeof text, StopSignals::kCleanUpSeconds);
    n = append(text, n, sizeof text, " s and was cut short");
  } else {
    n = append(text, n, sizeof text, " hung and was cut short by signal ");
    n = append_number(text, n, sizeof text, static_cast<unsigned>(by));
  }
  n = append(text, n, sizeof text,
             ": the socket file, the log, the map and the trace may not hold the end of the "
             "run\n");
  const ssize_t ignored = write(STDERR_FILENO, text, n);
  (void)ignored;
  _exit(128 + g_signal);
}

double seconds_since(const timespec& then) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec - then.tv_sec) +
         static_cast<double>(now.tv_nsec - then.tv_nsec) / 1e9;
}

void set_action(int sig, void (*handler)(int), int flags);

extern "C" void on_stop_signal(int sig) {
  if (g_signal == 0) {
    if (sig == kWatchdog) return;  // an alarm not of this program's making
    clock_gettime(CLOCK_MONOTONIC, &g_first_at);
    g_signal = sig;
    // From here on the program cleans up: a signal that follows must not break off the
    // clean-up's own writes to a pipe or a terminal, and the clean-up has its time limit.
    for (const int stop : kStopSignals) set_action(stop, on_stop_signal, SA_RESTART);
    set_action(kWatchdog, on_stop_signal, SA_RESTART);
    alarm(StopSignals::kCleanUpSeconds);
    return;
  }
  if (sig == kWatchdog) cut_short(sig);
  // A signal that comes close after the first is the same stop told twice (timeout signals
  // the program and then its process group; a user presses Ctrl-C twice): it waits for the
  // clean-up. One that comes later finds a clean-up that hangs.
  if (seconds_since(g_first_at) >= StopSignals::kHeldSeconds) cut_short(sig);
}

void set_action(int sig, void (*handler)(int), int flags) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  // One handler at a time: what the handler notes is never half written.
  for (const int stop : kStopSignals) sigaddset(&sa.sa_mask, stop);
  sigaddset(&sa.sa_mask, kWatchdog);
  sa.sa_flags = flags;
  sigaction(sig, &sa, nullptr);
}

}  // namespace

StopSignals::StopSignals() {
  g_signal = 0;
  // No SA_RESTART until a signal has come: a blocked wait is to come back and see the flag.
  for (const int sig : kStopSignals) set_action(sig, on_stop_signal, 0);
}

StopSignals::~StopSignals() {
  alarm(0);
  clear_terminal_restore();
  for (const int sig : kStopSignals) set_action(sig, SIG_DFL, 0);
  set_action(kWatchdog, SIG_DFL, 0);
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
  for (const int sig : kStopSignals) set_action(sig, SIG_DFL, 0);
  set_action(kWatchdog, SIG_DFL, 0);
  for (const int sig : kChildDefaults) set_action(sig, SIG_DFL, 0);
}

}  // namespace eprom
