#pragma once
// The known names nearest to one a user mistyped, for "did you mean" hints.

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace eprom {

// The names within a typo of `word` (at most two edits, and at most a third of the word; a
// swap of neighbours is one edit), the nearest first; none when nothing is that near.
std::vector<std::string> nearest_names(std::string_view word,
                                       std::span<const std::string_view> known);

// " (did you mean read?)", " (did you mean --log or --map?)"; empty when none is near. Each
// name is given with `prefix` before it.
std::string did_you_mean(std::string_view word, std::span<const std::string_view> known,
                         std::string_view prefix = "");

// The words of a space-separated list.
std::vector<std::string_view> words_of(std::string_view list);

}  // namespace eprom
