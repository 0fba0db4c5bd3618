/*
 * Quotes strings for JSON through the host's quoting function and joins them into arrays.
 */
#include "authoring/studio/json_text.h"

#include "host/text/quoted_string.h"

namespace intro::authoring::studio {

std::string jsonString(std::string_view text) {
    return host::quotedString(
        text, [](unsigned char u) { return u < 0x20 || u == 0x7F; }, host::HexDigits::lower);
}

std::string jsonStrings(const std::vector<std::string>& texts) {
    std::string out = "[";
    // The comma precedes each item but the first, so an empty list gives [].
    for (size_t i = 0; i < texts.size(); ++i) out += (i ? "," : "") + jsonString(texts[i]);
    return out + "]";
}

}  // namespace intro::authoring::studio
