// The run id's form: it sorts as the runs' start times do, and fits a file name as it is.

#include "host/record/run_id.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace eprom {
namespace {

TEST(RunId, ItSortsByTimeAndHoldsNoCharacterAFileNameCannot) {
  using std::chrono::seconds;
  using std::chrono::system_clock;
  struct Case {
    long long since_epoch;  // seconds
    long pid;
    uint32_t random;
    const char* id;
  };
  // The rows stand in the order their ids must sort. Rows two and three share a second, so the
  // pid's text decides: "12345" comes before "4194304" because '1' is below '4', not because the
  // number is smaller. The last row shows the random part padded to eight hex digits, 0xa becoming
  // 0000000a.
  const Case cases[] = {
      {0, 1, 0, "19700101T000000Z-1-00000000"},
      {1798166562, 12345, 0x9f3a1c07, "20261225T024242Z-12345-9f3a1c07"},
      {1798166562, 4194304, 0xffffffff, "20261225T024242Z-4194304-ffffffff"},
      {4102444799, 99, 0xa, "20991231T235959Z-99-0000000a"},
  };
  std::vector<std::string> made;
  for (const Case& c : cases) {
    const std::string id =
        run_id(system_clock::time_point(seconds(c.since_epoch)), c.pid, c.random);
    EXPECT_EQ(id, c.id);
    made.push_back(id);
  }
  EXPECT_TRUE(std::is_sorted(made.begin(), made.end()));

  // A set drops duplicates, so one repeated id among the 64 would leave it smaller than 64.
  std::set<std::string> ids;
  for (int i = 0; i < 64; ++i) {
    const std::string id = make_run_id();
    EXPECT_TRUE(std::regex_match(id, std::regex(R"(\d{8}T\d{6}Z-\d+-[0-9a-f]{8})"))) << id;
    ids.insert(id);
  }
  EXPECT_EQ(ids.size(), 64u) << "ids made in one second by one process still differ";
}

}  // namespace
}  // namespace eprom
