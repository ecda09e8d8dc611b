#pragma once
// The lock a run of eprom holds on a file it keeps for the run (the simulated socket), so that
// two runs never work on one at once, and the lock runs share a file under for a moment each
// (the serial file, which stations draw from in turn). The file is replaced whole as the
// run goes on, the new one locked before its name appears (ReplaceOptions::lock); a run that
// opened the old one meanwhile finds it no longer under the name and looks again.

#include <sys/stat.h>

#include <functional>
#include <string>

namespace eprom {

enum class RunLock {
  kHeld,      // locked, and still the file under the name
  kReplaced,  // another run put a new file under the name meanwhile: open the name again
  kRefused,   // in use by another run, or the lock failed: `why` says so
};

// Locks the open file `fd` (whose status is `info`) without waiting. `name` is the file as
// messages call it ("the socket file \"x.bin\"").
RunLock lock_for_run(int fd, const std::string& path, const struct stat& info,
                     const std::string& name, std::string& why);

// The same, waiting while another run holds the lock. A signal that breaks off the wait calls
// `interrupted`, which may throw to end the wait; otherwise the wait goes on.
RunLock wait_for_lock(int fd, const std::string& path, const struct stat& info,
                      const std::string& name, std::string& why,
                      const std::function<void()>& interrupted);

}  // namespace eprom
