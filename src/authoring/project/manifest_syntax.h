// What is wrong with a manifest that is not TOML, said in an author's words:
// the TOML parser's own messages ("Error while parsing string: encountered
// end-of-file") name its states, not what to write instead.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "authoring/common/input_error.h"

namespace intro::authoring {

// The error for the parser's `description` at `line` and `column` of `text`.
InputError manifestSyntaxError(std::string_view text, size_t line, size_t column,
                               std::string_view description);

}  // namespace intro::authoring
