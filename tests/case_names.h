#pragma once
// Readable names for the cases of parameterised tests: the test's name and its failure message
// show the case's own words (its keys, its type, its description) rather than its bytes.

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>

namespace eprom::testing {

// Letters and digits kept, every run of anything else one "_"; the case's index keeps two
// cases of the same words apart.
inline std::string case_name(std::string_view words, std::size_t index) {
  std::string name;
  for (const char c : words) {
    if (std::isalnum(static_cast<unsigned char>(c)))
      name += c;
    else if (!name.empty() && name.back() != '_')
      name += '_';
  }
  while (!name.empty() && name.back() == '_') name.pop_back();
  return (name.empty() ? "case" : name) + "_" + std::to_string(index);
}

// The name generator of INSTANTIATE_TEST_SUITE_P for cases whose `Field` holds their words.
template <auto Field>
struct NamedBy {
  template <typename Info>
  std::string operator()(const Info& info) const {
    return case_name(std::string_view(info.param.*Field), info.index);
  }
};

}  // namespace eprom::testing
