// "Did you mean" for a mistyped name: the known name closest to it, when one
// is close enough to be what was meant.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// The number of single-character insertions, deletions and replacements
// that turn `a` into `b`.
size_t editDistance(std::string_view a, std::string_view b);

// The nearest of `known` within a third of the word's length (at least two
// edits); none when nothing is that near.
std::optional<std::string> closestWord(std::string_view word,
                                       const std::vector<std::string>& known);

}  // namespace host
