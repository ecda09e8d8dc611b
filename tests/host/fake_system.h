#pragma once
// Stand-ins for the kernel behind a real card: the port grant, the ports themselves and the
// process's ids. They keep one log, so that tests can check the order of the calls. Nothing
// here reaches a real port or changes a real id.

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "host/ground/privileges.h"
#include "host/ports/io_port_access.h"

namespace eprom::testing {

using Log = std::vector<std::string>;

inline std::string id_text(uint32_t id) {
  return id == static_cast<uint32_t>(-1) ? "-1" : std::to_string(id);
}

class FakeIoPorts final : public IoPorts {
 public:
  explicit FakeIoPorts(Log& log) : log_(log) {}
  std::string grant(uint16_t first, uint16_t count) override {
    log_.push_back(hex("grant %03X", first) + " " + std::to_string(count));
    return first == refuse_at ? "Operation not permitted" : "";
  }
  void revoke(uint16_t first, uint16_t count) override {
    const std::string line = hex("revoke %03X", first) + " " + std::to_string(count);
    log_.push_back(line);
    if (revoke_report_fd >= 0) {
      const std::string text = line + "\n";
      const ssize_t ignored = ::write(revoke_report_fd, text.data(), text.size());
      (void)ignored;
    }
  }
  uint8_t in(uint16_t port) override {
    log_.push_back(hex("in %03X", port));
    return reads[port];
  }
  void out(uint16_t port, uint8_t value) override {
    log_.push_back(hex("out %03X", port) + hex(" %02X", value));
  }
  uint16_t refuse_at = 0;  // the first port of a range whose grant is refused
  // A revoke in a child process reaches only the child's copy of the log: it is also written
  // here, where the test can read it.
  int revoke_report_fd = -1;
  std::map<uint16_t, uint8_t> reads;

 private:
  static std::string hex(const char* format, unsigned value) {
    char text[16];
    std::snprintf(text, sizeof text, format, value);
    return text;
  }
  Log& log_;
};

// The kernel's rules for the ids, as far as the drop needs them: root (euid 0) may set any id
// and the groups; anyone else may only pick among its own real, effective and saved ids.
// Leaving root altogether clears the capabilities.
class FakeIdCalls final : public IdCalls {
 public:
  explicit FakeIdCalls(Log& log) : log_(log) {}

  Ids current{};
  std::map<std::string, std::string> environment;
  std::vector<gid_t> groups{0};
  std::map<uid_t, std::vector<gid_t>> user_groups;  // the user database: supplementary groups
  std::map<uid_t, gid_t> user_primary;
  bool capabilities = true;
  bool keeps_saved_uid = false;     // a kernel that forgets to set the saved id
  bool capabilities_stick = false;  // a capability set that clearing does not empty
  int fail_set_uids = 0;            // errno for the drop's setresuid
  std::function<void()> on_drop;    // runs when the user ids change

  Ids ids() override { return current; }
  std::optional<std::string> env(const char* name) override {
    const auto it = environment.find(name);
    if (it == environment.end()) return std::nullopt;
    return it->second;
  }
  std::vector<gid_t> current_groups() override { return groups; }
  std::vector<gid_t> groups_of(uid_t uid, gid_t gid) override {
    std::vector<gid_t> all{gid};
    if (const auto it = user_groups.find(uid); it != user_groups.end())
      all.insert(all.end(), it->second.begin(), it->second.end());
    return all;
  }
  std::optional<gid_t> primary_group(uid_t uid) override {
    const auto it = user_primary.find(uid);
    if (it == user_primary.end()) return std::nullopt;
    return it->second;
  }
  int set_groups(const std::vector<gid_t>& g) override {
    std::string line = "setgroups";
    for (const gid_t id : g) {
      line += ' ';  // not " " + text: GCC 12 at -O3 warns falsely (-Wrestrict) on that
      line += id_text(id);
    }
    log_.push_back(line);
    if (current.euid != 0) return EPERM;
    groups = g;
    return 0;
  }
  int set_gids(gid_t r, gid_t e, gid_t s) override {
    log_.push_back("setresgid " + id_text(r) + " " + id_text(e) + " " + id_text(s));
    if (!may_take({current.rgid, current.egid, current.sgid}, {r, e, s})) return EPERM;
    take(current.rgid, r), take(current.egid, e), take(current.sgid, s);
    return 0;
  }
  int set_uids(uid_t r, uid_t e, uid_t s) override {
    log_.push_back("setresuid " + id_text(r) + " " + id_text(e) + " " + id_text(s));
    if (fail_set_uids != 0 && r != static_cast<uid_t>(-1)) return fail_set_uids;
    if (!may_take({current.ruid, current.euid, current.suid}, {r, e, s})) return EPERM;
    const bool was_root = current.ruid == 0 || current.euid == 0 || current.suid == 0;
    take(current.ruid, r), take(current.euid, e);
    if (!keeps_saved_uid) take(current.suid, s);
    if (was_root && current.ruid != 0 && current.euid != 0 && current.suid != 0 &&
        !capabilities_stick)
      capabilities = false;
    if (on_drop) on_drop();
    return 0;
  }
  int clear_capabilities() override {
    log_.push_back("clear capabilities");
    if (!capabilities_stick) capabilities = false;
    return 0;
  }
  bool has_capabilities() override { return capabilities; }

  static Ids all(uid_t uid, gid_t gid) { return {uid, uid, uid, gid, gid, gid}; }

 private:
  bool may_take(std::set<uint32_t> own, std::initializer_list<uint32_t> wanted) const {
    if (current.euid == 0) return true;
    for (const uint32_t id : wanted)
      if (id != static_cast<uint32_t>(-1) && !own.contains(id)) return false;
    return true;
  }
  static void take(uint32_t& id, uint32_t wanted) {
    if (wanted != static_cast<uint32_t>(-1)) id = wanted;
  }
  Log& log_;
};

}  // namespace eprom::testing
