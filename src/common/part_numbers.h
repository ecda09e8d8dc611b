#pragma once
// The makers' part numbers of the type screen's catalogues as names for a type, so that the
// number printed on a chip ("HN27C256") can be typed where a type name is asked for.

#include <string>
#include <string_view>
#include <vector>

#include "common/eprom_types.h"

namespace eprom {

struct PartLookup {
  const EpromType* type = nullptr;           // the one type the name stands for
  std::vector<const EpromType*> candidates;  // more than one: the catalogues list it for each
};

// A type name (2764 ... 27512, MC68701) or a catalogued part number, in any case.
PartLookup look_up_part(std::string_view name);

// The known name (type or catalogued part number) nearest to a mistyped one, or "" when none
// is near enough to be a likely typo.
std::string nearest_part_name(std::string_view name);

// Every part number a type's catalogue lists, as written there ("MBM27C64", "Am27256").
std::vector<std::string> catalogue_parts(const EpromType& type);

}  // namespace eprom
