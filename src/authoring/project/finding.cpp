/*
 * Splits a message into file, place, reason and hint, and joins those parts again into one
 * printable line.
 */
#include "authoring/project/finding.h"


namespace intro::authoring {

Finding Finding::of(std::string file, std::string place, const std::string& text) {
    Finding f;
    f.file = std::move(file);
    f.place = std::move(place);
    // "line 3, column 5"
    const auto number = [&](size_t& at) {
        size_t n = 0;
        const size_t start = at;
        while (at < f.place.size() && f.place[at] >= '0' && f.place[at] <= '9')
            n = 10 * n + static_cast<size_t>(f.place[at++] - '0');
        return at > start ? n : 0;
    };
    if (f.place.starts_with("line ")) {
        size_t at = 5;
        const size_t row = number(at);
        if (f.place.compare(at, 9, ", column ") == 0) {
            at += 9;
            const size_t col = number(at);
            if (at == f.place.size() && row && col) {
                f.line = row;
                f.column = col;
            }
        }
    }
    const size_t colon = text.find(": ");
    f.message = text.substr(0, colon);
    // A text that ends with its first ": " has no hint to split off, so the message keeps the
    // whole text and no character is lost.
    if (colon != std::string::npos && colon + 2 < text.size()) f.hint = text.substr(colon + 2);
    else f.message = text;
    return f;
}

std::string Finding::text() const {
    std::string out = file + ": ";
    if (!place.empty()) out += place + ": ";
    out += message;
    if (!hint.empty()) out += ": " + hint;
    return out;
}

}  // namespace intro::authoring
