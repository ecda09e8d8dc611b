/*
 * Works out which user the process should act for, moves its ids, groups and capabilities to that
 * user, then tries to take root back to prove the move is final. The decisions go through the
 * IdCalls interface, and SystemIdCalls answers them with Linux system calls and the user and group
 * databases. The invoking user has to be settled while the real uid still tells who started the
 * process, since the drop overwrites it. A failed step throws StartError, and steps already taken
 * are not undone.
 */
#include "host/ground/privileges.h"

#include <grp.h>
#include <linux/capability.h>
#include <pwd.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "host/ground/start_error.h"

namespace eprom {

namespace {

constexpr uid_t kRoot = 0;
// For setresuid and setresgid, -1 leaves that one id as it is.
constexpr auto kUnchanged = static_cast<uid_t>(-1);

// A decimal id as sudo writes it: digits only, and not the -1 that means "no id".
std::optional<uint32_t> parse_id(const std::string& text) {
  // Ten digits are the length of 4294967295; the limit keeps the 64-bit sum from overflowing.
  if (text.empty() || text.size() > 10) return std::nullopt;
  uint64_t value = 0;
  for (const char ch : text) {
    if (ch < '0' || ch > '9') return std::nullopt;
    value = value * 10 + static_cast<uint64_t>(ch - '0');
  }
  // 4294967294 is the largest id accepted; 4294967295 is (uid_t)-1 and would make the set calls
  // change nothing.
  if (value >= 0xFFFFFFFFu) return std::nullopt;
  return static_cast<uint32_t>(value);
}

[[noreturn]] void refuse_id(const char* name, const std::string& text) {
  throw StartError(std::string(name) + " \"" + text +
                   "\" is not a user or group id: refusing to go on as root");
}

void check(int error, const char* what) {
  if (error != 0)
    throw StartError(std::string("cannot give up root (") + what + "): " + std::strerror(error));
}

// The system call runs as the argument, so errno is read before another call can overwrite it.
int errno_of(int result) { return result == 0 ? 0 : errno; }

}  // namespace

// A SUDO_UID of 0 gives uid 0 here, which drop_privileges takes as nothing to give up.
InvokingUser invoking_user(IdCalls& calls) {
  const IdCalls::Ids ids = calls.ids();
  if (ids.ruid != kRoot) return {ids.ruid, ids.rgid, false};
  const std::optional<std::string> sudo_uid = calls.env("SUDO_UID");
  if (!sudo_uid) return {kRoot, ids.rgid, false};
  const auto uid = parse_id(*sudo_uid);
  if (!uid) refuse_id("SUDO_UID", *sudo_uid);
  std::optional<gid_t> gid;
  if (const std::optional<std::string> sudo_gid = calls.env("SUDO_GID")) {
    gid = parse_id(*sudo_gid);
    if (!gid) refuse_id("SUDO_GID", *sudo_gid);
  } else {
    gid = calls.primary_group(*uid);
    if (!gid)
      throw StartError("SUDO_UID " + *sudo_uid +
                       " names no known user and SUDO_GID is unset: refusing to go on as root");
  }
  return {*uid, *gid, true};
}

// Compares ids alone: a start with file capabilities but equal ids gives false.
bool started_set_id(IdCalls& calls) {
  const IdCalls::Ids ids = calls.ids();
  return ids.ruid != ids.euid || ids.rgid != ids.egid;
}

void drop_privileges(IdCalls& calls) {
  const InvokingUser user = invoking_user(calls);
  if (user.uid == kRoot) return;  // root started it: the rights are the user's own
  const uid_t u = user.uid;
  const gid_t g = user.gid;
  // An ordinary start has nothing to give up: no call is made that could fail.
  const IdCalls::Ids start = calls.ids();
  // A set-user-ID start by user 1000 has ruid 1000 but euid 0, so it goes on; so does one with
  // equal ids that holds capabilities.
  if (start.ruid == u && start.euid == u && start.suid == u && start.rgid == g && start.egid == g &&
      start.sgid == g && !calls.has_capabilities())
    return;

  // Only root may set the groups. Behind sudo they are root's and become the user's; a
  // set-user-ID start already has the user's own.
  if (calls.ids().euid == kRoot)
    check(calls.set_groups(user.through_sudo ? calls.groups_of(u, g) : calls.current_groups()),
          "setgroups");
  // Groups go before the user ids: once the uids have left root, the process may no longer choose
  // its groups.
  check(calls.set_gids(g, g, g), "setresgid");
  check(calls.set_uids(u, u, u), "setresuid");
  // Leaving root clears the capabilities; a start with file capabilities keeps them until now.
  check(calls.clear_capabilities(), "capabilities");

  const IdCalls::Ids now = calls.ids();
  const bool all_user = now.ruid == u && now.euid == u && now.suid == u && now.rgid == g &&
                        now.egid == g && now.sgid == g;
  // A call that succeeds here has made the process root again, so the throw below must follow.
  const bool root_back = calls.set_uids(kUnchanged, kRoot, kUnchanged) == 0;
  // Skipped when the user's own group is 0, as setting it would then succeed rightly.
  const bool root_group_back = g != 0 && calls.set_gids(kUnchanged, 0, kUnchanged) == 0;
  if (!all_user || root_back || root_group_back || calls.has_capabilities())
    throw StartError("cannot give up root for good: stopping");
}

IdCalls::Ids SystemIdCalls::ids() {
  Ids ids{};
  getresuid(&ids.ruid, &ids.euid, &ids.suid);
  getresgid(&ids.rgid, &ids.egid, &ids.sgid);
  return ids;
}

std::optional<std::string> SystemIdCalls::env(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::vector<gid_t> SystemIdCalls::current_groups() {
  const int n = getgroups(0, nullptr);
  // When the count is 0 or the call fails, the list is empty.
  std::vector<gid_t> groups(n > 0 ? static_cast<std::size_t>(n) : 0);
  const int got = getgroups(static_cast<int>(groups.size()), groups.data());
  groups.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  return groups;
}

std::vector<gid_t> SystemIdCalls::groups_of(uid_t uid, gid_t gid) {
  const passwd* pw = getpwuid(uid);
  if (pw == nullptr) return {gid};
  // Copied because pw points to static storage that a later database lookup may overwrite.
  const std::string name = pw->pw_name;
  std::vector<gid_t> groups(32);
  for (;;) {
    // n goes in as the room and comes back as the number found: with 40 groups the first call
    // fails with n at 40, and the second fits.
    int n = static_cast<int>(groups.size());
    if (getgrouplist(name.c_str(), gid, groups.data(), &n) >= 0) {
      groups.resize(static_cast<std::size_t>(n));
      return groups;
    }
    // A failure that asks for no more room would repeat for ever, so the primary group alone is
    // given.
    if (n <= static_cast<int>(groups.size())) return {gid};
    groups.resize(static_cast<std::size_t>(n));
  }
}

std::optional<gid_t> SystemIdCalls::primary_group(uid_t uid) {
  const passwd* pw = getpwuid(uid);
  if (pw == nullptr) return std::nullopt;
  return pw->pw_gid;
}

int SystemIdCalls::set_groups(const std::vector<gid_t>& groups) {
  return errno_of(setgroups(groups.size(), groups.data()));
}

int SystemIdCalls::set_gids(gid_t r, gid_t e, gid_t s) { return errno_of(setresgid(r, e, s)); }

int SystemIdCalls::set_uids(uid_t r, uid_t e, uid_t s) { return errno_of(setresuid(r, e, s)); }

int SystemIdCalls::clear_capabilities() {
  // Pid 0 means the calling thread. Version 3 splits each capability set over two 32-bit elements,
  // and both are zero here.
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  return errno_of(static_cast<int>(syscall(SYS_capset, &header, data)));
}

bool SystemIdCalls::has_capabilities() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  if (syscall(SYS_capget, &header, data) != 0) return true;  // cannot tell: assume the worst
  for (const auto& d : data)
    if (d.effective != 0 || d.permitted != 0) return true;
  return false;
}

}  // namespace eprom
