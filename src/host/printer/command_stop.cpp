#include "host/printer/command_stop.h"

#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <thread>

namespace eprom {

namespace {

// True once the shell has ended and been reaped. Where it is nobody's to reap (SIGCHLD ignored
// by whoever started the program), true once it is gone.
bool reaped(pid_t pid) {
  int status = 0;
  pid_t done;
  do done = ::waitpid(pid, &status, WNOHANG);
  while (done < 0 && errno == EINTR);
  return done == pid || (done < 0 && ::kill(pid, 0) != 0);
}

}  // namespace

std::string end_command(pid_t pid, std::chrono::milliseconds grace) {
  if (reaped(pid)) return "had ended";
  ::kill(-pid, SIGTERM);
  const auto deadline = std::chrono::steady_clock::now() + grace;
  auto pause = std::chrono::milliseconds(1);
  while (std::chrono::steady_clock::now() < deadline) {
    if (reaped(pid)) {
      ::kill(-pid, SIGKILL);  // whatever the shell started and left behind
      return "was ended with SIGTERM";
    }
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::milliseconds(50));
  }
  ::kill(-pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    // a signal of the program's own: the shell is still to be reaped
  }
  return "did not end on SIGTERM and was killed with SIGKILL";
}

}  // namespace eprom
