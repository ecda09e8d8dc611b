#include "host/files/dos_names.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <numeric>
#include <set>

namespace eprom::dosname {

namespace {

constexpr std::size_t kNameField = 8;
constexpr std::size_t kExtField = 3;

char upper(char ch) { return (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 32) : ch; }

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = upper(c);
  return out;
}

// Fills one field of a template from `part`, as the DOS name parser does.
void fill_field(char* field, std::size_t width, std::string_view part) {
  std::size_t i = 0;
  for (char ch : part) {
    if (i == width) break;
    if (ch == '*') {
      std::fill(field + i, field + width, '?');
      return;
    }
    field[i++] = upper(ch);
  }
}

// The part of a name that an alias takes: upper case, no blanks or dots, "_" for the rest.
std::string alias_part(std::string_view part) {
  std::string out;
  for (char ch : part) {
    if (ch == ' ' || ch == '.') continue;
    out += is_dos_char(static_cast<unsigned char>(ch)) ? upper(ch) : '_';
  }
  return out;
}

// The first number each alias stem may still be free at. An alias is its stem (the first six
// characters and the extension) with a number; numbers below this one were taken when they
// were tried, and taken names stay taken, so a folder of thousands of names that begin alike
// tries each number once rather than every number again for each name.
using NextNumbers = std::map<std::string, unsigned>;

std::string make_alias(std::string_view host_name, const std::set<std::string>& taken,
                       NextNumbers& next) {
  // Leading dots are dropped; the extension is what follows the last dot.
  const std::size_t start = std::min(host_name.find_first_not_of('.'), host_name.size());
  const std::string_view name = host_name.substr(start);
  const std::size_t dot = name.rfind('.');
  std::string base = alias_part(name.substr(0, dot));
  std::string ext = dot == std::string_view::npos ? "" : alias_part(name.substr(dot + 1));
  // Built with assign and append: GCC 12 at -O3 warns falsely (-Wrestrict) on `= "_"` and on
  // `"~" + std::to_string(n)` here.
  if (base.empty()) base.assign(1, '_');
  ext = ext.substr(0, kExtField);
  // The number takes at least two characters with its "~", so no alias holds more of the base.
  unsigned& first_free = next[base.substr(0, kNameField - 2) + "." + ext];
  for (unsigned n = std::max(first_free, 1U);; ++n) {
    std::string tail(1, '~');
    tail += std::to_string(n);
    std::string alias = base.substr(0, kNameField - tail.size()) + tail;
    if (!ext.empty()) alias += "." + ext;
    if (taken.count(alias) == 0) {
      first_free = n + 1;
      return alias;
    }
  }
}

}  // namespace

bool is_dos_char(unsigned char ch) {
  if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9')) {
    return true;
  }
  return ch != 0 && std::strchr("!#$%&'()-@^_`{}~", ch) != nullptr;
}

bool is_refused_char(unsigned char ch) {
  return ch < 0x20 || std::strchr("\"*+,:;<=>?[]|", ch) != nullptr;
}

bool fits_8_3(std::string_view name) {
  const std::size_t dot = name.find('.');
  const std::string_view base = name.substr(0, dot);
  const std::string_view ext =
      dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
  if (base.empty() || base.size() > kNameField || ext.size() > kExtField) return false;
  if (dot != std::string_view::npos && ext.empty()) return false;  // "NAME." is not a form
  auto dos = [](std::string_view s) {
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return is_dos_char(static_cast<unsigned char>(c)); });
  };
  return dos(base) && dos(ext);
}

Template to_template(std::string_view name) {
  Template t;
  t.fill(' ');
  const std::size_t dot = name.find('.');
  fill_field(t.data(), kNameField, name.substr(0, dot));
  if (dot != std::string_view::npos) {
    std::string_view ext = name.substr(dot + 1);
    ext = ext.substr(0, ext.find('.'));
    fill_field(t.data() + kNameField, kExtField, ext);
  }
  return t;
}

bool has_wildcards(std::string_view name) {
  return name.find_first_of("*?") != std::string_view::npos;
}

bool matches(const Template& pattern, const Template& name) {
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '?' && upper(pattern[i]) != upper(name[i])) return false;
  }
  return true;
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return upper(x) == upper(y); });
}

std::vector<std::string> listed_names(const std::vector<std::string>& host_names) {
  std::vector<std::size_t> order(host_names.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::sort(order.begin(), order.end(),
            [&](std::size_t a, std::size_t b) { return host_names[a] < host_names[b]; });

  // First the names that stand as they are, so that no alias takes one of them.
  std::vector<std::string> listed(host_names.size());
  std::set<std::string> taken;  // upper case
  for (std::size_t i : order) {
    const std::string& name = host_names[i];
    if (fits_8_3(name) && taken.insert(upper(name)).second) listed[i] = name;
  }
  NextNumbers next;
  for (std::size_t i : order) {
    if (!listed[i].empty()) continue;
    listed[i] = make_alias(host_names[i], taken, next);
    taken.insert(listed[i]);
  }
  return listed;
}

}  // namespace eprom::dosname
