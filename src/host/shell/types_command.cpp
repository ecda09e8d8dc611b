/*
 * Prints the table of types and part numbers, or the rows an operand picks out. type_lines()
 * builds the whole table from the type list and the catalogue; run_types() then filters it by name
 * and lays out the columns. Rows are gathered before anything is printed, so a search without a
 * match prints no heading.
 */
#include "host/shell/types_command.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "common/eprom_types.h"
#include "common/part_numbers.h"
#include "host/ground/printable.h"

namespace eprom {

namespace {

std::string upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

struct TypeLine {
  std::string name;
  std::string type;
  std::string vpp;
};

// The type's own name first, then the part numbers its catalogue lists that -t takes as that
// type (a number the catalogues list for two types names neither).
std::vector<TypeLine> type_lines() {
  std::vector<TypeLine> lines;
  for (const EpromType& t : kEpromTypes) {
    const std::string type = type_name(t);
    const std::string vpp = t.vpp.empty() ? "fixture" : std::string(t.vpp);
    lines.push_back({type, type, vpp});
    for (const std::string& part : catalogue_parts(t)) {
      const PartLookup found = look_up_part(part);
      // Addresses are compared, so `t` must stay a reference into kEpromTypes: a copy's address
      // would match no lookup.
      if (found.type != &t || upper(part) == upper(type)) continue;
      // Lines of earlier types are searched too, in any case, so a part number is not added twice.
      const bool listed = std::any_of(lines.begin(), lines.end(), [&part](const TypeLine& l) {
        return upper(l.name) == upper(part);
      });
      if (!listed) lines.push_back({part, type, vpp});
    }
  }
  return lines;
}

}  // namespace

int run_types(const Options& options) {
  const std::string pattern =
      options.job.operands.empty() ? "" : upper(options.job.operands.front());
  std::string text;
  for (const TypeLine& line : type_lines()) {
    if (upper(line.name).find(pattern) == std::string::npos) continue;
    std::string row = line.name;
    // The type starts at column 14, or one space after a longer name: 8 characters are padded to
    // 14, 15 become 16.
    row.resize(std::max<std::size_t>(row.size() + 1, 14), ' ');
    row += line.type;
    row.resize(std::max<std::size_t>(row.size() + 1, 24), ' ');
    text += row + line.vpp + "\n";
  }
  // The empty pattern is found in every name, so with a filled type table only an operand gets
  // here, and front() has something to quote.
  if (text.empty()) {
    tell_error("no type or part number holds " + quoted(options.job.operands.front()) +
               " (eprom types lists them all)");
    return 1;
  }
  std::fputs(("PART          TYPE      VPP\n" + text).c_str(), stdout);
  return 0;
}

}  // namespace eprom
