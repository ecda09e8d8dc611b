/*
 * Turns a mistyped word into a hint by keeping the known names that tie for the smallest edit
 * distance, and splits the option table's space-separated choices into such names.
 */
#include "host/options/nearest_names.h"

#include <algorithm>

#include "common/edit_distance.h"

namespace eprom {

std::vector<std::string> nearest_names(std::string_view word,
                                       std::span<const std::string_view> known) {
  // A word of up to five letters allows one edit, and six or more allow two.
  const std::size_t allowed = std::min<std::size_t>(2, std::max<std::size_t>(1, word.size() / 3));
  std::size_t best = allowed + 1;
  std::vector<std::string> names;
  for (const std::string_view name : known) {
    const std::size_t d = edit_distance(word, name);
    if (d > allowed || d > best || d == 0) continue;
    // A closer name drops those gathered so far, so the result holds only ties, in the order of
    // `known`.
    if (d < best) names.clear();
    best = d;
    if (std::find(names.begin(), names.end(), name) == names.end()) names.emplace_back(name);
  }
  return names;
}

std::string did_you_mean(std::string_view word, std::span<const std::string_view> known,
                         std::string_view prefix) {
  const std::vector<std::string> names = nearest_names(word, known);
  if (names.empty()) return "";
  std::string text = " (did you mean ";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += i + 1 == names.size() ? " or " : ", ";
    text += std::string(prefix) + names[i];
  }
  return text + "?)";
}

std::vector<std::string_view> words_of(std::string_view list) {
  std::vector<std::string_view> words;
  while (!list.empty()) {
    const std::size_t space = list.find(' ');
    // A space at the front, leading or doubled, yields no empty word.
    if (space != 0) words.push_back(list.substr(0, space));
    if (space == std::string_view::npos) break;
    list.remove_prefix(space + 1);
  }
  return words;
}

}  // namespace eprom
