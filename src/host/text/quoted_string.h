// A string in double quotes as JSON strings and TOML's basic strings write
// one: '"' and '\' after a backslash, each byte the format picks as \u00XX,
// every other byte as it is (UTF-8 stays UTF-8).
#pragma once

#include <string>
#include <string_view>

namespace host {

enum class HexDigits { lower, upper };

std::string quotedString(std::string_view text, bool (*asUnicodeEscape)(unsigned char byte),
                         HexDigits digits);

}  // namespace host
