// README's tables of the layers and of host/'s rooms say what the build enforces: each row
// names what cmake/layers.txt lets that folder include, and lies above everything it uses.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "host/binary.h"

namespace eprom::testing {
namespace {

using Uses = std::map<std::string, std::set<std::string>>;

std::string trimmed(const std::string& s) {
  const std::size_t first = s.find_first_not_of(" `");
  const std::size_t last = s.find_last_not_of(" `");
  return first == std::string::npos ? "" : s.substr(first, last - first + 1);
}

std::vector<std::string> split(const std::string& s, char by) {
  std::vector<std::string> parts;
  std::istringstream in(s);
  for (std::string part; std::getline(in, part, by);)
    if (!trimmed(part).empty()) parts.push_back(trimmed(part));
  return parts;
}

// cmake/layers.txt: what each folder may include, itself left out.
Uses enforced() {
  Uses uses;
  std::istringstream in(read_file(std::string(EPROM_SOURCE_DIR) + "/cmake/layers.txt"));
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    const std::size_t colon = line.find(':');
    const std::string folder = line.substr(0, colon);
    std::set<std::string>& of = uses[folder];
    for (const std::string& name : split(line.substr(colon + 1), ' '))
      if (name != folder) of.insert(name);
  }
  return uses;
}

struct Row {
  std::string folder;
  std::set<std::string> uses;
  bool beside = false;  // sim/, which stands beside the program's layers, below platform/
};

// The rows of README's two tables, in their order: "| `menus/` | device, files | ..." and
// "| `shell/` | wiring, files | commands, common | ..." ("—": none).
std::vector<Row> documented() {
  const std::string readme = read_file(std::string(EPROM_SOURCE_DIR) + "/README.md");
  const std::size_t section = readme.find("## How the code is laid out");
  std::istringstream in(readme.substr(section, readme.find("\n## ", section + 1) - section));
  std::vector<Row> rows;
  bool rooms = false;
  bool below_platform = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("| Room |", 0) == 0) rooms = true;
    if (line.rfind("| `", 0) != 0) continue;
    const std::vector<std::string> cells = split(line, '|');
    if (cells.size() < 3) continue;
    std::string folder = cells[0];
    if (folder.back() == '/') folder.pop_back();
    if (folder == "host") continue;  // the rooms' own table
    Row row{rooms ? "host/" + folder : folder, {}, !rooms && below_platform};
    below_platform = below_platform || folder == "platform";
    // A room's row has two columns of what it uses: the rooms, then the layers.
    for (std::size_t column = 1; column <= (rooms ? 2u : 1u); ++column)
      for (const std::string& name : split(cells.at(column), ','))
        if (name != "—") row.uses.insert(rooms && column == 1 ? "host/" + name : name);
    rows.push_back(row);
  }
  return rows;
}

TEST(CodeLayout, ReadmeNamesWhatEachLayerAndRoomMayUseAsTheBuildEnforcesIt) {
  const Uses uses = enforced();
  const std::vector<Row> rows = documented();
  std::set<std::string> shown;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.folder);
    shown.insert(row.folder);
    ASSERT_TRUE(uses.contains(row.folder)) << "not in cmake/layers.txt";
    EXPECT_EQ(row.uses, uses.at(row.folder));
  }
  for (const auto& [folder, _] : uses) EXPECT_TRUE(shown.contains(folder)) << folder;
}

TEST(CodeLayout, EachRowOfTheReadmeLiesAboveWhatItUses) {
  const std::vector<Row> rows = documented();
  const auto is_room = [](const std::string& folder) { return folder.rfind("host/", 0) == 0; };
  for (std::size_t i = 0; i < rows.size(); ++i)
    for (const std::string& used : rows[i].uses) {
      // A room uses layers, which have a table of their own.
      if (rows[i].beside || is_room(rows[i].folder) != is_room(used)) continue;
      const auto at = std::find_if(rows.begin(), rows.end(),
                                   [&used](const Row& r) { return r.folder == used; });
      EXPECT_GT(at - rows.begin(), static_cast<long>(i)) << rows[i].folder << " uses " << used;
    }
}

}  // namespace
}  // namespace eprom::testing
