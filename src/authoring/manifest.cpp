/*
 * Turns the text of a TOML manifest into a Manifest, and reports what it cannot use as an
 * InputError that carries a line and column. parseManifest parses the whole text first, then
 * checks the keys of a table before it reads that table's values, so a misspelt key is reported
 * ahead of a bad value beside it. Paths are only joined to the manifest's directory; no file is
 * opened here.
 */
#include "authoring/manifest.h"

#include <algorithm>
#include <vector>

#include <toml++/toml.h>

#include "authoring/input_error.h"

namespace intro::authoring {

namespace {

// Levenshtein distance kept in a single row: after pass i, row[j] is the cost of turning the first
// i characters of a into the first j of b. Swapped letters cost two, so "scirpt" is 2 away from
// "script".
size_t editDistance(const std::string& a, const std::string& b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            // The old row[j] is saved before it is overwritten, because the next column needs it
            // as its diagonal.
            const size_t up = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = up;
        }
    }
    return row[b.size()];
}

std::string placeOf(const toml::node& node) {
    const toml::source_region& s = node.source();
    return linePlace(s.begin.line, s.begin.column);
}

void checkKeys(const toml::table& table, const std::string& prefix, std::initializer_list<const char*> known) {
    for (const auto& [key, value] : table) {
        const std::string name(key.str());
        if (std::any_of(known.begin(), known.end(), [&](const char* k) { return name == k; })) continue;
        std::string reason = "unknown key '" + prefix + name + "'";
        if (const auto near = closestKey(name, known)) reason += "; did you mean '" + prefix + *near + "'?";
        const toml::source_region& s = key.source();
        throw InputError(linePlace(s.begin.line, s.begin.column), reason);
    }
}

// Joining with / keeps an absolute path as it is, so only relative values end up under dir.
std::filesystem::path pathValue(const toml::node& node, const std::string& key, const std::filesystem::path& dir) {
    const auto* s = node.as_string();
    if (!s) throw InputError(placeOf(node), "'" + key + "' must be a file name in quotes");
    return dir / std::filesystem::path(s->get());
}

const toml::table& tableValue(const toml::node& node, const std::string& key) {
    const auto* t = node.as_table();
    if (!t) throw InputError(placeOf(node), "'" + key + "' must be a table ([" + key + "])");
    return *t;
}

}  // namespace

std::optional<std::string> closestKey(const std::string& key, const std::initializer_list<const char*>& known) {
    std::optional<std::string> best;
    // Accepts a distance of up to a third of the key's length, but at least 2: "percusion" has 9
    // letters and may be 3 away. On a tie the earlier known key stays, since only a smaller
    // distance replaces it.
    size_t bestDistance = std::max<size_t>(2, key.size() / 3) + 1;
    for (const char* k : known) {
        const size_t d = editDistance(key, k);
        if (d < bestDistance) {
            bestDistance = d;
            best = k;
        }
    }
    return best;
}

Manifest parseManifest(const std::string& text, const std::filesystem::path& directory) {
    toml::table root;
    try {
        root = toml::parse(text);
    } catch (const toml::parse_error& e) {
        throw InputError(linePlace(e.source().begin.line, e.source().begin.column), std::string(e.description()));
    }
    // Keys that are absent leave the defaults of Manifest in place; none is required here.
    Manifest m;
    m.directory = directory;
    checkKeys(root, "", {"script", "song", "fonts"});
    if (const toml::node* n = root.get("script")) m.script = pathValue(*n, "script", directory);
    if (const toml::node* n = root.get("song")) {
        const toml::table& song = tableValue(*n, "song");
        checkKeys(song, "song.", {"file", "track", "percussion"});
        if (const toml::node* f = song.get("file")) m.song = pathValue(*f, "song.file", directory);
        if (const toml::node* t = song.get("track")) {
            const auto* v = t->as_integer();
            // The range is tested on the signed value before the cast, which would turn -1 into a
            // huge track number.
            if (!v || v->get() < 0 || v->get() > 65535) throw InputError(placeOf(*t), "'song.track' must be a number 0 to 65535");
            m.midiTrack = static_cast<unsigned>(v->get());
        }
        if (const toml::node* p = song.get("percussion")) {
            const auto* v = p->as_boolean();
            if (!v) throw InputError(placeOf(*p), "'song.percussion' must be true or false");
            m.midiPercussion = v->get();
        }
    }
    if (const toml::node* n = root.get("fonts")) {
        const toml::table& fonts = tableValue(*n, "fonts");
        checkKeys(fonts, "fonts.", {"slot3", "slot4", "slot5", "slot6"});
        for (unsigned slot = 3; slot <= 6; ++slot) {
            const std::string key = "slot" + std::to_string(slot);
            if (const toml::node* f = fonts.get(key)) m.fonts[slot] = pathValue(*f, "fonts." + key, directory);
        }
    }
    return m;
}

}  // namespace intro::authoring
