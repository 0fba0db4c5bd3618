/*
 * Turns the TOML parser's message and position into an InputError that tells an author what to
 * write. manifestSyntaxError tests the message for known phrases in order and returns at the first
 * match; a message that matches none passes through with only its preamble cut. The manifest's own
 * text is read just for unclosed quotes, where the place moves from where the parser stopped back
 * to the quote that opened the value. The tests hang on the parser's exact wording, so a change in
 * its messages leads to the plain fallback.
 */
#include "authoring/project/manifest_syntax.h"


namespace intro::authoring {

namespace {

// Line `line` (1-based) of the text, without its line break.
std::string_view lineOf(std::string_view text, size_t line) {
    // Skips line - 1 breaks. A line past the last gives an empty view, and a '\r' before the break
    // stays in the result.
    size_t begin = 0;
    for (size_t n = 1; n < line; ++n) {
        const size_t next = text.find('\n', begin);
        if (next == std::string_view::npos) return {};
        begin = next + 1;
    }
    const size_t end = text.find('\n', begin);
    return text.substr(begin, end == std::string_view::npos ? text.size() - begin : end - begin);
}

// The column (1-based) of the quote that opens the value on the line: the
// first quote after its '=', else the first on the line.
size_t openingQuote(std::string_view line) {
    // Starting at the '=' passes over a quoted key: in "a" = 'b the result is 7, not 1. The second
    // search serves lines with no quote after an '=', such as "a=b, which gives 1. 0 means no
    // quote, which a 1-based column can never be.
    const size_t equals = line.find('=');
    size_t at = line.find_first_of("\"'", equals == std::string_view::npos ? 0 : equals);
    if (at == std::string_view::npos) at = line.find_first_of("\"'");
    return at == std::string_view::npos ? 0 : at + 1;
}

bool has(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// The parser's words after its "Error while parsing X: " preamble.
std::string_view bare(std::string_view description) {
    // "Error while parsing string: encountered end-of-file" becomes "encountered end-of-file"; a
    // description without the preamble or the colon comes back whole.
    if (description.starts_with("Error while parsing ")) {
        const size_t colon = description.find(": ");
        if (colon != std::string_view::npos) return description.substr(colon + 2);
    }
    return description;
}

}  // namespace

InputError manifestSyntaxError(std::string_view text, size_t line, size_t column,
                               std::string_view description) {
    const std::string_view what = bare(description);
    // These tests need the full description, since `what` has lost the words that name the state
    // the parser was in.
    if (description.starts_with("Error while parsing string") ||
        description.starts_with("Error while parsing literal string")) {
        if (has(description, "escape sequence")) {
            return InputError(
                linePlace(line, column),
                std::string(what) +
                    ": in double quotes a backslash starts an escape (\\\\ is one backslash, \\\" a "
                    "quote); in single quotes it is just a backslash ('C:\\intro')");
        }
        if (has(what, "control characters") || has(what, "end-of-file")) {
            const std::string_view source = lineOf(text, line);
            // Triple quotes on the line mean the text may rightly run over several lines, so the
            // opening quote is not blamed and the general message below is used.
            const bool multiLine = has(source, "\"\"\"") || has(source, "'''");
            const size_t open = openingQuote(source);
            // `open` is 1-based, so source[open - 1] is the quote itself and the advice shows the
            // same kind of quote the author used; 0 has to be ruled out before that index.
            if (open != 0 && !multiLine) {
                return InputError(linePlace(line, open),
                                  "the quote opened here is never closed on its line: end the "
                                  "text with " +
                                      std::string(1, source[open - 1]) +
                                      " before the line ends (text over several lines goes in "
                                      "triple quotes)");
            }
            return InputError(linePlace(line, column),
                              "text in quotes runs to the end of the file: close its quotes");
        }
    }
    // A message about a string that met neither test above falls through to here, so bad UTF-8
    // inside quotes still gets this answer.
    if (has(description, "invalid utf-8"))
        return InputError(linePlace(line, column),
                          "this is not UTF-8 text: save the manifest as UTF-8 (a manifest is text)");
    if (has(what, "expected '=', saw"))
        return InputError(linePlace(line, column),
                          "a setting is written key = value (text in quotes), as in "
                          "script = \"script.txt\"");
    // The parser spells a line break as a backslash and an n, hence the doubled backslash in the
    // phrase.
    if (has(what, "expected value, saw '\\n'") || has(what, "expected value, saw end-of-file"))
        return InputError(linePlace(line, column), "the key has no value after its '='");
    if (description.starts_with("Error while parsing table header"))
        return InputError(linePlace(line, column),
                          "a table's name is written in brackets on a line of its own, as in "
                          "[band]");
    if (has(what, "cannot redefine existing")) {
        const size_t quote = what.find('\'');
        const std::string key = quote == std::string_view::npos ? std::string("a key")
                                                                : std::string(what.substr(quote));
        return InputError(linePlace(line, column),
                          key + " is given twice; a key stands once in its table");
    }
    return InputError(linePlace(line, column), std::string(what));
}

}  // namespace intro::authoring
