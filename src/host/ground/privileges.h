#pragma once
// Giving up root at start, on every card: at once for the simulated card, once the ports are
// had for a real one. The program then acts for the user who started it: the socket, trace,
// screen, key and printer files, images, listings and deletes all go with that user's own
// rights, and so does every command it starts.

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace eprom {

// The process's ids and the calls that change them, as the kernel offers them. The set_...
// calls give 0 or an errno value.
class IdCalls {
 public:
  struct Ids {
    uid_t ruid, euid, suid;
    gid_t rgid, egid, sgid;
  };
  virtual ~IdCalls() = default;
  virtual Ids ids() = 0;
  virtual std::optional<std::string> env(const char* name) = 0;
  virtual std::vector<gid_t> current_groups() = 0;
  // The user's groups from the user database; just `gid` for a user it does not know.
  virtual std::vector<gid_t> groups_of(uid_t uid, gid_t gid) = 0;
  virtual std::optional<gid_t> primary_group(uid_t uid) = 0;
  virtual int set_groups(const std::vector<gid_t>& groups) = 0;
  virtual int set_gids(gid_t r, gid_t e, gid_t s) = 0;
  virtual int set_uids(uid_t r, uid_t e, uid_t s) = 0;
  virtual int clear_capabilities() = 0;
  virtual bool has_capabilities() = 0;
};

class SystemIdCalls final : public IdCalls {
 public:
  Ids ids() override;
  std::optional<std::string> env(const char* name) override;
  std::vector<gid_t> current_groups() override;
  std::vector<gid_t> groups_of(uid_t uid, gid_t gid) override;
  std::optional<gid_t> primary_group(uid_t uid) override;
  int set_groups(const std::vector<gid_t>& groups) override;
  int set_gids(gid_t r, gid_t e, gid_t s) override;
  int set_uids(uid_t r, uid_t e, uid_t s) override;
  int clear_capabilities() override;
  bool has_capabilities() override;
};

struct InvokingUser {
  uid_t uid;
  gid_t gid;
  bool through_sudo;
};

// The user behind sudo when root runs the program with SUDO_UID set; else the real user (the
// one who started a set-user-ID program). SUDO_UID counts only when the real user is root: in
// a set-user-ID start the user sets the environment. Throws StartError on a SUDO_UID or
// SUDO_GID that is no id.
InvokingUser invoking_user(IdCalls& calls);

// True when the process has rights its real user has not (a set-user-ID or set-group-ID start).
bool started_set_id(IdCalls& calls);

// Becomes the invoking user for good: supplementary groups, group ids, user ids, capabilities,
// in that order, and checks that root cannot be had back. Nothing changes when the invoking user
// is root, or when the process has no rights beyond the user's own (an ordinary start). Throws
// StartError when any step fails.
void drop_privileges(IdCalls& calls);

}  // namespace eprom
