#include "common/part_numbers.h"

#include <algorithm>
#include <cctype>

#include "common/edit_distance.h"

namespace eprom {

namespace {

std::string upper(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return out;
}

// A catalogue line holds one or two entries of a maker's name and its parts, the parts
// separated by "/": " Fujitsu MBM2764/MBM27C64     Generic 2764/27C64". A word holding a
// digit is a part number; the maker's name holds none.
void add_parts_of_line(std::string_view line, std::vector<std::string>& parts) {
  std::size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && line[at] == ' ') ++at;
    std::size_t end = at;
    while (end < line.size() && line[end] != ' ') ++end;
    const std::string_view word = line.substr(at, end - at);
    at = end;
    if (std::none_of(word.begin(), word.end(),
                     [](unsigned char c) { return std::isdigit(c) != 0; }))
      continue;
    std::size_t from = 0;
    while (from <= word.size()) {
      std::size_t slash = word.find('/', from);
      if (slash == std::string_view::npos) slash = word.size();
      const std::string_view part = word.substr(from, slash - from);
      // "MBM27256-__-X" stands for a family of speed grades: the part is what comes first.
      const std::string_view base = part.substr(0, part.find('-'));
      if (!base.empty()) parts.emplace_back(base);
      from = slash + 1;
    }
  }
}

}  // namespace

std::vector<std::string> catalogue_parts(const EpromType& type) {
  std::vector<std::string> parts;
  std::string_view text = type.catalogue.substr(0, type.catalogue.find('$'));
  while (!text.empty()) {
    std::size_t end = text.find("\r\n");
    if (end == std::string_view::npos) end = text.size();
    add_parts_of_line(text.substr(0, end), parts);
    text.remove_prefix(std::min(text.size(), end + 2));
  }
  return parts;
}

PartLookup look_up_part(std::string_view name) {
  const std::string wanted = upper(name);
  PartLookup found;
  // A type's own name wins over a catalogue that lists it for another (the 27256A's lists
  // "Intel 27256").
  for (const EpromType& type : kEpromTypes)
    if (upper(type_name(type)) == wanted) {
      found.type = &type;
      return found;
    }
  for (const EpromType& type : kEpromTypes)
    for (const std::string& part : catalogue_parts(type))
      if (upper(part) == wanted && std::find(found.candidates.begin(), found.candidates.end(),
                                             &type) == found.candidates.end())
        found.candidates.push_back(&type);
  if (found.candidates.size() == 1) {
    found.type = found.candidates.front();
    found.candidates.clear();
  }
  return found;
}

std::string nearest_part_name(std::string_view name) {
  const std::string wanted = upper(name);
  std::string best;
  std::size_t best_distance = 0;
  auto consider = [&](const std::string& known) {
    const std::size_t d = edit_distance(wanted, upper(known));
    if (best.empty() || d < best_distance) {
      best = known;
      best_distance = d;
    }
  };
  for (const EpromType& type : kEpromTypes) consider(type_name(type));
  for (const EpromType& type : kEpromTypes)
    for (const std::string& part : catalogue_parts(type)) consider(part);
  // Two edits cover a swapped pair or a dropped and a doubled digit; more than a third of the
  // name changed is no typo any more.
  const std::size_t allowed = std::min<std::size_t>(2, std::max<std::size_t>(1, wanted.size() / 3));
  return best_distance <= allowed ? best : std::string();
}

}  // namespace eprom
