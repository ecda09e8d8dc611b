/*
 * Runs drop_privileges and started_set_id against a FakeIdCalls, so no real process id changes. A
 * case sets the ids, environment and capabilities a process starts with, makes the call, then
 * compares the logged calls, the final ids or the StartError text with what is expected. The cases
 * cover starts that must end as an ordinary user, starts that must stay as they are, and starts
 * that must stop with an error.
 */
#include "host/ground/privileges.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "fake_system.h"
#include "host/ground/start_error.h"

namespace eprom::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Ids = IdCalls::Ids;

// The calls after the drop proper that prove root is gone: taking uid 0 back, then gid 0.
const char* const kRegainUid = "setresuid -1 0 -1";
// In both calls -1 leaves the real and saved ids alone, so only the effective id is asked to
// become 0.
const char* const kRegainGid = "setresgid -1 0 -1";

struct Start {
  const char* name;
  // In the order real, effective, saved, first for the user and then for the group: {1000, 0, 0,
  // 100, 100, 100} is user 1000 running a set-user-ID root program.
  Ids ids;
  std::map<std::string, std::string> env;
  // Held before the drop. This alone calls for one, even when all six ids are already the user's.
  bool capabilities;
  Log expected;
  uid_t uid;  // the ids afterwards
  gid_t gid;
};

// Groups go first, then the gid, then the uid, because changing groups needs the privilege that
// leaves with uid 0. In the first row SUDO_GID 1001 leads the list and the database adds 24 and
// 27, giving "setgroups 1001 24 27".
TEST(PrivilegeDrop, BecomesTheInvokingUserForGoodInTheRightOrder) {
  const Start starts[] = {
      {"through sudo: the user's own groups from the user database",
       FakeIdCalls::all(0, 0),
       {{"SUDO_UID", "1000"}, {"SUDO_GID", "1001"}},
       true,
       {"setgroups 1001 24 27", "setresgid 1001 1001 1001", "setresuid 1000 1000 1000",
        "clear capabilities", kRegainUid, kRegainGid},
       1000,
       1001},
      {"set-user-ID root: the real user, keeping the groups it came with; SUDO_UID is the "
       "user's to set and counts for nothing",
       {1000, 0, 0, 100, 100, 100},
       {{"SUDO_UID", "0"}},
       true,
       {"setgroups 100 24", "setresgid 100 100 100", "setresuid 1000 1000 1000",
        "clear capabilities", kRegainUid, kRegainGid},
       1000,
       100},
      {"set-user-ID and set-group-ID root",
       {1000, 0, 0, 100, 0, 0},
       {},
       true,
       {"setgroups 100 24", "setresgid 100 100 100", "setresuid 1000 1000 1000",
        "clear capabilities", kRegainUid, kRegainGid},
       1000,
       100},
      {"a user with file capabilities: no groups to set, the capabilities go",
       FakeIdCalls::all(1000, 100),
       {},
       true,
       {"setresgid 100 100 100", "setresuid 1000 1000 1000", "clear capabilities", kRegainUid,
        kRegainGid},
       1000,
       100},
      {"SUDO_GID unset: the user's primary group",
       FakeIdCalls::all(0, 0),
       {{"SUDO_UID", "1000"}},
       true,
       {"setgroups 100 24 27", "setresgid 100 100 100", "setresuid 1000 1000 1000",
        "clear capabilities", kRegainUid, kRegainGid},
       1000,
       100},
      {"a user the database does not know: the group sudo names, alone",
       FakeIdCalls::all(0, 0),
       {{"SUDO_UID", "4242"}, {"SUDO_GID", "4243"}},
       true,
       {"setgroups 4243", "setresgid 4243 4243 4243", "setresuid 4242 4242 4242",
        "clear capabilities", kRegainUid, kRegainGid},
       4242,
       4243},
      {"an ordinary start, the simulated card's usual: nothing to give up, nothing is called",
       FakeIdCalls::all(1000, 100),
       {},
       false,
       {},
       1000,
       100},
      {"root itself: root is the user, nothing changes",
       FakeIdCalls::all(0, 0),
       {},
       true,
       {},
       0,
       0},
      {"sudo run by root",
       FakeIdCalls::all(0, 0),
       {{"SUDO_UID", "0"}, {"SUDO_GID", "0"}},
       true,
       {},
       0,
       0},
  };
  for (const Start& s : starts) {
    SCOPED_TRACE(s.name);
    Log log;
    FakeIdCalls ids(log);
    ids.current = s.ids;
    ids.environment = s.env;
    ids.capabilities = s.capabilities;
    // A start with real uid 0 holds group 0, which must not turn up in any expected setgroups
    // line. The others hold 100 and 24, the list a set-user-ID start keeps.
    ids.groups = s.ids.ruid == 0 ? std::vector<gid_t>{0} : std::vector<gid_t>{100, 24};
    ids.user_groups[1000] = {24, 27};
    // Used only when SUDO_GID is unset; the first row has 1001 win over it.
    ids.user_primary[1000] = 100;

    drop_privileges(ids);

    EXPECT_EQ(log, s.expected);
    // The saved ids count too: a saved uid of 0 would let the process become root again.
    const Ids after = ids.ids();
    EXPECT_EQ(after.ruid, s.uid);
    EXPECT_EQ(after.euid, s.uid);
    EXPECT_EQ(after.suid, s.uid);
    EXPECT_EQ(after.rgid, s.gid);
    EXPECT_EQ(after.egid, s.gid);
    EXPECT_EQ(after.sgid, s.gid);
    // The rows that stay root keep their capabilities.
    if (s.uid != 0) {
      EXPECT_FALSE(ids.capabilities);
    }
  }
}

TEST(PrivilegeDrop, RefusesASudoIdThatIsNoIdRatherThanStayRoot) {
  const std::map<std::string, std::string> bad[] = {
      {{"SUDO_UID", ""}},
      {{"SUDO_UID", "abc"}},
      {{"SUDO_UID", "-1"}},
      {{"SUDO_UID", "+1000"}},
      {{"SUDO_UID", " 1000"}},
      {{"SUDO_UID", "1000x"}},
      {{"SUDO_UID", "4294967295"}},   // the -1 of the id calls: "leave unchanged"
      {{"SUDO_UID", "99999999999"}},  // past 32 bits
      {{"SUDO_UID", "1000"}, {"SUDO_GID", "wheel"}},
      {{"SUDO_UID", "1000"}, {"SUDO_GID", "4294967295"}},
      {{"SUDO_UID", "4242"}},  // no SUDO_GID and no such user
  };
  for (const auto& env : bad) {
    // The map sorts SUDO_GID before SUDO_UID, so where both are set the trace shows the group,
    // which is the bad value in those rows.
    SCOPED_TRACE(env.begin()->second);
    Log log;
    FakeIdCalls ids(log);
    ids.current = FakeIdCalls::all(0, 0);
    ids.environment = env;
    // User 1000 has a group to fall back on, yet a malformed SUDO_GID must still be refused; 4242
    // has none.
    ids.user_primary[1000] = 100;
    try {
      drop_privileges(ids);
      ADD_FAILURE() << "went on";
    } catch (const StartError& e) {
      EXPECT_THAT(e.what(), HasSubstr("SUDO_"));
      EXPECT_THAT(e.what(), HasSubstr("refusing to go on as root"));
    }
    // Both ids must therefore be checked before the first call that changes anything.
    EXPECT_THAT(log, ElementsAre()) << "no id was touched";
  }
}

TEST(PrivilegeDrop, AFailedStepOrARootThatComesBackStopsTheStart) {
  struct Fault {
    const char* name;
    std::function<void(FakeIdCalls&)> inject;
    const char* message;
  };
  const Fault faults[] = {
      {"setresuid refused", [](FakeIdCalls& ids) { ids.fail_set_uids = EPERM; }, "setresuid"},
      {"the saved uid stays 0", [](FakeIdCalls& ids) { ids.keeps_saved_uid = true; }, "for good"},
      {"capabilities that stay", [](FakeIdCalls& ids) { ids.capabilities_stick = true; },
       "for good"},
  };
  for (const Fault& f : faults) {
    SCOPED_TRACE(f.name);
    Log log;
    FakeIdCalls ids(log);
    ids.current = FakeIdCalls::all(0, 0);
    ids.environment = {{"SUDO_UID", "1000"}, {"SUDO_GID", "1000"}};
    // Applied last, so that each case differs from a plain sudo start by its one fault.
    f.inject(ids);
    try {
      drop_privileges(ids);
      ADD_FAILURE() << "went on";
    } catch (const StartError& e) {
      EXPECT_THAT(e.what(), HasSubstr(f.message));
    }
  }
}

TEST(PrivilegeDrop, TellsASetIdStart) {
  Log log;
  FakeIdCalls ids(log);
  // Only a real id that differs from the effective one counts. Plain root is no set-id start, and
  // in the last row the group alone (100 against 0) makes it one.
  for (const auto& [start, set_id] :
       std::vector<std::pair<Ids, bool>>{{FakeIdCalls::all(0, 0), false},
                                         {FakeIdCalls::all(1000, 100), false},
                                         {{1000, 0, 0, 100, 100, 100}, true},
                                         {{1000, 1000, 1000, 100, 0, 0}, true}}) {
    ids.current = start;
    EXPECT_EQ(started_set_id(ids), set_id) << start.ruid << " " << start.egid;
  }
}

}  // namespace
}  // namespace eprom::testing
