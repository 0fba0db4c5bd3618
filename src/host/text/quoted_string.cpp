/*
 * Builds the quoted string in one pass over the bytes, leaving the caller's predicate to pick
 * which become escapes.
 */
#include "host/text/quoted_string.h"

namespace host {

std::string quotedString(std::string_view text, bool (*asUnicodeEscape)(unsigned char byte),
                         HexDigits digits) {
    const char* hex = digits == HexDigits::upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string out = "\"";
    for (const char c : text) {
        // Where char is signed, a byte from 0x80 up would otherwise shift to a negative index into
        // `hex`.
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (asUnicodeEscape(u)) {
            out += "\\u00";
            out += hex[u >> 4];
            out += hex[u & 15];
        } else {
            out += c;
        }
    }
    return out + "\"";
}

}  // namespace host
