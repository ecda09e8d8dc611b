// The names -t takes: the type names and the makers' part numbers of the type screen's lists,
// and the suggestion for a mistyped one.

#include "common/part_numbers.h"

#include <gtest/gtest.h>

#include <string>

namespace eprom {
namespace {

std::string found(std::string_view name) {
  const PartLookup part = look_up_part(name);
  if (part.type != nullptr)
    return std::string(part.type->name.substr(0, part.type->name.find('$')));
  std::string names;
  for (const EpromType* t : part.candidates)
    names += (names.empty() ? "" : "|") + std::string(t->name.substr(0, t->name.find('$')));
  return names.empty() ? "-" : "ambiguous " + names;
}

TEST(PartNumbers, NamesStandForTheTypeTheirListShowsThemUnder) {
  const struct {
    const char* name;
    const char* type;
  } cases[] = {
      {"27256", "27256"},                 // a type's own name
      {"2764a", "2764A"},                 // in any case
      {"HN27C256", "27256"},              // the second entry of a list line
      {"hn27256g", "27256A"},             // listed for the A version only
      {"MBM27256", "27256A"},             // "MBM27256-__-X" is the same part in its speed grades
      {"uPD27C256", "27256"},             // after a "/" on its line
      {"TMM2764DI", "2764"},              //
      {"AT27HC641", "2764"},              // a maker's name in capitals
      {"MC68701", "MC68701"},             //
      {"27C64", "ambiguous 2764|2764A"},  // Generic 27C64 and Intel 27C64
      {"Intel", "-"},                     // a maker is no part
      {"", "-"},
      {"27256/27C256", "-"},  // the separator is not part of a name
  };
  for (const auto& c : cases) EXPECT_EQ(found(c.name), c.type) << c.name;
}

TEST(PartNumbers, ATypoGetsTheNearestNameAndNonsenseNone) {
  const struct {
    const char* typed;
    const char* suggested;
  } cases[] = {
      {"27265", "27256"},        // two digits swapped
      {"2756", "27256"},         // one dropped
      {"hn27c265", "HN27C256"},  // a part number, swapped
      {"275122", "27512"},       // one doubled
      {"x", ""},
      {"flash", ""},
      {"29F010", ""},  // another kind of part entirely
  };
  for (const auto& c : cases) EXPECT_EQ(nearest_part_name(c.typed), c.suggested) << c.typed;
}

}  // namespace
}  // namespace eprom
