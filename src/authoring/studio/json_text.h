// The little JSON the studio's calls answer with: strings escaped, lists
// and objects written in order.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace intro::authoring::studio {

// `text` as a JSON string, quotes included. Bytes that are no UTF-8 are
// written as U+FFFD so that the answer always parses.
std::string jsonString(std::string_view text);

// ["a","b"]
std::string jsonStrings(const std::vector<std::string>& texts);

}  // namespace intro::authoring::studio
