/*
 * Ranks known words by edit distance to a typed one and offers the nearest within a limit that
 * grows with the word's length.
 */
#include "host/text/closest_word.h"

#include <algorithm>

namespace host {

size_t editDistance(std::string_view a, std::string_view b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        // Keeps the previous row's value at j - 1, which the single reused row has already
        // overwritten.
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t up = row[j];
            row[j] =
                std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = up;
        }
    }
    return row[b.size()];
}

std::optional<std::string> closestWord(std::string_view word,
                                       const std::vector<std::string>& known) {
    std::optional<std::string> best;
    // One past the limit, since the test is `<`: 6 letters allow 2 edits, 12 allow 4.
    size_t bestDistance = std::max<size_t>(2, word.size() / 3) + 1;
    for (const std::string& k : known) {
        const size_t d = editDistance(word, k);
        // On a tie the earlier entry stays.
        if (d < bestDistance) {
            bestDistance = d;
            best = k;
        }
    }
    return best;
}

}  // namespace host
