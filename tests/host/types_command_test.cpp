// eprom types [PATTERN]: the names -t takes, with their type and programming voltage.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "common/part_numbers.h"
#include "host/binary.h"

namespace eprom::testing {
namespace {

// Runs eprom types and checks its table against the program's own list of types. rows_of() cuts
// the output into rows, which are compared with kEpromTypes and look_up_part() in both directions,
// and then with a pattern that narrows them. The last test covers the answer to a mistyped -t
// name, which must point back to this listing.
struct TypeRow {
  std::string part, type, vpp;
};

std::vector<TypeRow> rows_of(const std::string& out) {
  std::vector<TypeRow> rows;
  std::istringstream in(out);
  std::string line;
  std::getline(in, line);  // the heading
  // Extraction splits at blanks, so padding does not matter, but a column must not hold a blank or
  // be empty; the loop ends at the first incomplete row.
  for (TypeRow row; in >> row.part >> row.type >> row.vpp;) rows.push_back(row);
  return rows;
}

TEST(TypesCommand, ListsEveryNameTypeTakesAsTheTypeItNames) {
  const BinaryRun run = run_binary("types");
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(run.out.rfind("PART          TYPE      VPP\n", 0), 0U) << run.out;
  const std::vector<TypeRow> rows = rows_of(run.out);
  for (const EpromType& t : kEpromTypes) {
    const std::string name = type_name(t);
    bool listed = false;
    // A type has to be listed under its own name, so both columns must hold it; a part number that
    // merely maps to it does not count.
    for (const TypeRow& r : rows) listed |= r.part == name && r.type == name;
    EXPECT_TRUE(listed) << name;
  }
  for (const TypeRow& r : rows) {
    const PartLookup found = look_up_part(r.part);
    ASSERT_NE(found.type, nullptr) << r.part << " is listed, but -t does not take it";
    EXPECT_EQ(type_name(*found.type), r.type) << r.part;
    EXPECT_EQ(r.vpp, found.type->vpp.empty() ? "fixture" : std::string(found.type->vpp)) << r.part;
  }
}

TEST(TypesCommand, APatternNarrowsTheListInAnyCase) {
  const struct {
    const char* pattern;
    const char* holds;  // a row that must be there
    int status;
  } cases[] = {
      {"27c256", "HN27C256      27256     21.0v", 0},
      {"2764A", "2764A         2764A     12.5v", 0},
      {"mc68", "MC68701       MC68701   fixture", 0},
      {"27C999", "no type or part number holds \"27C999\"", 1},
  };
  for (const auto& c : cases) {
    const BinaryRun run = run_binary(std::string("types ") + c.pattern);
    EXPECT_EQ(run.status, c.status) << c.pattern << ": " << run.out;
    EXPECT_NE(run.out.find(c.holds), std::string::npos) << c.pattern << ": " << run.out;
    // With no match the output is a message and not a table, so there are no rows to check.
    if (c.status != 0) continue;
    std::string upper = c.pattern;
    // toupper takes only unsigned char values or EOF, so a negative char must be converted first.
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    for (const TypeRow& r : rows_of(run.out)) {
      std::string part = r.part;
      for (char& ch : part) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      EXPECT_NE(part.find(upper), std::string::npos) << c.pattern << " kept " << r.part;
    }
  }
}

TEST(TypesCommand, AMistypedTypeIsToldWithTheNearestNameAndWhereTheNamesAre) {
  // 27265 is 27256 with two digits swapped; 2864 differs from 2764 in one digit.
  const struct {
    const char* type;
    const char* says;
  } cases[] = {
      {"27265", "unknown type \"27265\" (did you mean 27256?)"},
      {"hn27c265", "unknown type \"hn27c265\" (did you mean HN27C256?)"},
      {"2864", "unknown type \"2864\" (did you mean 2764?)"},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    const BinaryRun run = run_binary(std::string("blank -t ") + c.type, dir.path());
    EXPECT_EQ(run.status, 2) << run.out;
    EXPECT_NE(run.out.find(c.says), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("(eprom types lists them)"), std::string::npos) << run.out;
  }
}

}  // namespace
}  // namespace eprom::testing
