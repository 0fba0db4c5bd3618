// The little JSON the studio's calls answer with: strings escaped, lists
// and objects written in order.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace intro::authoring::studio {

// `text` as a JSON string, quotes included. Its bytes past ASCII stay as
// they are: the page reads the answer with a UTF-8 decoder, which turns
// bytes that are no UTF-8 into U+FFFD as it does introbuild's output, and
// never takes an ASCII byte (a quote) into them.
std::string jsonString(std::string_view text);

// ["a","b"]
std::string jsonStrings(const std::vector<std::string>& texts);

}  // namespace intro::authoring::studio
