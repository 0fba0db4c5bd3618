/*
 * Turns the TOML text of a manifest into a Manifest. parseManifest parses the text, then hands
 * each top-level table to its own reader, and a TableReader checks the table's keys and records
 * their places before any value is read. Values are checked for type and width as they are copied
 * out, and the first one that cannot be used stops the reading with an InputError at its line and
 * column. readManifest wraps this, puts the file's name before such an error and throws it as a
 * ProjectError.
 */
#include "authoring/project/manifest.h"

#include <toml++/toml.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "authoring/common/input_error.h"
#include "authoring/project/cycle_region_keys.h"
#include "authoring/project/file_kind.h"
#include "authoring/project/manifest_syntax.h"
#include "authoring/project/palette_syntax.h"
#include "authoring/project/setting_names.h"
#include "authoring/project/settings.h"
#include "authoring/song/builder.h"
#include "host/text/closest_word.h"
#include "host/text/quoted_string.h"

namespace intro::authoring {

namespace {

std::string placeOf(const toml::node& node) {
    const toml::source_region& s = node.source();
    return linePlace(s.begin.line, s.begin.column);
}

// Reads one table of the manifest: refuses keys it does not know and
// remembers where each key stood.
class TableReader {
public:
    // All keys are checked here, so an unknown key is reported before any bad value in the same
    // table. The reader keeps references to the table and the manifest, and both must outlive it.
    TableReader(const toml::table& table, std::string prefix, const std::vector<std::string>& known,
                Manifest& m)
        : table_(table), prefix_(std::move(prefix)), m_(m) {
        for (const auto& [key, value] : table) {
            const std::string name(key.str());
            const toml::source_region& s = key.source();
            const std::string place = linePlace(s.begin.line, s.begin.column);
            // Palette entries are keyed by number.
            if (std::find(known.begin(), known.end(), name) != known.end() ||
                (known.size() == 0 && !name.empty() && name.find_first_not_of("0123456789") == std::string::npos)) {
                // The prefix brings its own dot: "band." and "y" are stored as "band.y", while the
                // top level has an empty prefix and stores "script" as it is.
                m_.places[prefix_ + name] = place;
                continue;
            }
            std::string reason = "unknown key '" + prefix_ + name + "'";
            if (const auto near = closestKey(name, known)) reason += "; did you mean '" + prefix_ + *near + "'?";
            throw InputError(place, reason);
        }
    }

    const toml::node* get(const char* key) const { return table_.get(key); }
    std::string name(const char* key) const { return prefix_ + key; }

    // The key must be present, as its node is used without a null check; callers test get() first.
    std::string path(const char* key) const {
        const toml::node& n = *get(key);
        const auto* s = n.as_string();
        if (!s) throw InputError(placeOf(n), "'" + name(key) + "' must be a file name in quotes");
        return fileInFolder(m_.directory, s->get());
    }

    // A missing key gives nullopt, which keeps "not given" apart from a given 0. `high` must fit
    // T, since the value is cast to it.
    template <class T>
    std::optional<T> number(const char* key, int64_t high) const {
        const toml::node* n = get(key);
        if (!n) return std::nullopt;
        return numberOf<T>(*n, name(key), high);
    }

    // A value given by name or by number; `numbers` says which numbers
    // play as meant ("0 to 9"). A number past them fits its byte and is
    // left to the image check; a name must be one of `names`.
    std::optional<uint8_t> choice(const char* key, std::span<const NamedValue> names,
                                  const std::string& numbers = "0 to 255",
                                  const std::function<std::string(const std::string&)>& hint = {}) const {
        const toml::node* n = get(key);
        if (!n) return std::nullopt;
        // Built before the value is looked at, because both a wrong name and a wrong type report
        // it.
        const std::string expected = "'" + name(key) + "' is one of " + nameList(names) + " or a number " + numbers;
        if (const auto* s = n->as_string()) {
            if (const auto v = valueOfName(names, s->get())) return v;
            throw InputError(placeOf(*n), expected + ", not '" + s->get() + "'" + (hint ? hint(s->get()) : ""));
        }
        if (!n->as_integer()) throw InputError(placeOf(*n), expected);
        return numberOf<uint8_t>(*n, name(key), 255);
    }

    template <class T>
    static T numberOf(const toml::node& n, const std::string& what, int64_t high) {
        const auto* v = n.as_integer();
        // The range is checked on the signed 64-bit value before the cast, so -1 or 256 is refused
        // for a byte and does not wrap. A float such as 5.0 is not a TOML integer and is refused
        // too.
        if (!v || v->get() < 0 || v->get() > high)
            throw InputError(placeOf(n), "'" + what + "' must be a whole number 0 to " + std::to_string(high));
        return static_cast<T>(v->get());
    }

private:
    const toml::table& table_;
    std::string prefix_;
    Manifest& m_;
};

// The reference points into the parsed document and is valid only as long as that is.
const toml::table& tableValue(const toml::node& node, const std::string& key) {
    const auto* t = node.as_table();
    if (!t) throw InputError(placeOf(node), "'" + key + "' must be a table ([" + key + "])");
    return *t;
}

const toml::array& arrayValue(const toml::node& node, const std::string& key, const std::string& what) {
    const auto* a = node.as_array();
    if (!a) throw InputError(placeOf(node), "'" + key + "' must be " + what);
    return *a;
}

// A number of seconds, whole or not, 0 or more.
std::optional<double> secondsOf(const toml::node* n, const std::string& what) {
    if (!n) return std::nullopt;
    const std::optional<double> v = n->value<double>();
    // Written as !(v >= 0) so that TOML's nan is refused along with negative numbers; the upper
    // bound also catches inf.
    if (!v || !(*v >= 0) || *v > 1e7) throw InputError(placeOf(*n), "'" + what + "' must be a number of seconds, 0 or more");
    return v;
}

// The keys of one table of the manifest: its settings of settings.h, then
// `others`.
std::vector<std::string> keysOf(std::string_view table, std::vector<std::string> others = {}) {
    std::vector<std::string> keys;
    for (const Setting& s : settings())
        if (s.table() == table) keys.emplace_back(s.name());
    keys.insert(keys.end(), others.begin(), others.end());
    return keys;
}

// Each setting of settings.h that the table gives.
void readSettings(Manifest& m, const TableReader& r, std::string_view table) {
    // Goes through the known settings and not through the table's keys, so a setting the table
    // leaves out yields no value and gets no entry in m.settings.
    for (const Setting& s : settings()) {
        if (s.table() != table) continue;
        const std::string key(s.name());
        std::optional<uint16_t> value;
        switch (s.kind) {
            case SettingKind::Number:
                value = r.number<uint16_t>(key.c_str(), s.field.widest());
                break;
            case SettingKind::Choice: {
                const std::string numbers =
                    s.range ? std::to_string(s.range->first) + " to " + std::to_string(s.range->second)
                            : "0 to " + std::to_string(s.field.widest());
                // Adds a note to the error when the name is unknown to this setting but is found
                // among its `elsewhere` names. choice() calls this only after its own lookup has
                // failed.
                const auto elsewhere = [&](const std::string& given) {
                    return s.elsewhere && valueOfName(s.elsewhere(), given)
                               ? " (" + given + " " + std::string(s.elsewhereWhy) + ")"
                               : std::string();
                };
                value = r.choice(key.c_str(), s.names(), numbers, elsewhere);
                break;
            }
            case SettingKind::Flag:
                // true and false become 1 and 0, but a whole number is stored as given: 2 stays 2,
                // and 256 is refused.
                if (const toml::node* d = r.get(key.c_str())) {
                    if (const auto* b = d->as_boolean()) value = b->get() ? 1 : 0;
                    else if (d->as_integer()) value = TableReader::numberOf<uint8_t>(*d, std::string(s.key), 255);
                    else throw InputError(placeOf(*d), "'" + std::string(s.key) + "' must be true or false");
                }
                break;
        }
        if (value) m.settings[std::string(s.key)] = *value;
    }
}

void readSong(Manifest& m, const toml::table& table) {
    const TableReader song(table, "song.",
                           {"file", "mml", "midi", "notes", "max_notes", "track", "channel", "percussion", "start",
                            "end", "transpose", "chords"},
                           m);
    const std::pair<const char*, std::optional<SongKind>> inputs[] = {
        {"file", std::nullopt}, {"mml", SongKind::Mml}, {"midi", SongKind::Midi}, {"notes", SongKind::Notes}};
    // The list's order decides which key is blamed, not the order in the manifest: with both
    // song.midi and song.mml given, mml is taken first and the error stands at midi.
    for (const auto& [key, kind] : inputs) {
        if (!song.get(key)) continue;
        if (m.song)
            throw InputError(placeOf(*song.get(key)), "a song has one input: give one of song.file, song.mml, "
                                                      "song.midi and song.notes");
        m.song = song.path(key);
        m.songKind = kind;
    }
    if (const toml::node* n = song.get("max_notes")) {
        const auto v = n->as_integer();
        // The limit is cast to a signed type so that a negative value compares as negative;
        // compared as unsigned it would turn into a huge number.
        if (!v || v->get() < 1 || v->get() > static_cast<int64_t>(kMaxSongNotes))
            throw InputError(placeOf(*n), "'song.max_notes' must be a whole number 1 to 2491, the most an image holds");
        m.maxNotes = static_cast<size_t>(v->get());
    }
    if (const auto t = song.number<unsigned>("track", 65535)) m.midi.track = *t;
    if (const auto c = song.number<unsigned>("channel", 16)) m.midi.channel = *c;
    if (const toml::node* p = song.get("percussion")) {
        const auto* b = p->as_boolean();
        const auto* text = p->as_string();
        if (b) m.midi.percussion = b->get();
        else if (text && (text->get() == "in" || text->get() == "out")) m.midi.percussion = text->get() == "in";
        else throw InputError(placeOf(*p), "'song.percussion' is true or \"in\" (drums kept), false or \"out\"");
    }
    m.midi.start = secondsOf(song.get("start"), "song.start");
    m.midi.end = secondsOf(song.get("end"), "song.end");
    // Checked only when both ends are given. An end equal to the start is refused as well, since
    // nothing would lie between them.
    if (m.midi.start && m.midi.end && *m.midi.end <= *m.midi.start)
        throw InputError(placeOf(*song.get("end")), "'song.end' must come after song.start");
    if (const toml::node* n = song.get("transpose")) {
        // number() refuses anything below 0, so this signed range needs its own check.
        const auto v = n->as_integer();
        if (!v || v->get() < -96 || v->get() > 96)
            throw InputError(placeOf(*n), "'song.transpose' must be a whole number of semitones, -96 to 96");
        m.midi.transpose = static_cast<int>(v->get());
    }
    if (const toml::node* n = song.get("chords")) {
        const auto* text = n->as_string();
        if (!text || (text->get() != "top" && text->get() != "arpeggio"))
            throw InputError(placeOf(*n), "'song.chords' is \"top\" (the highest note) or \"arpeggio\" (each in turn)");
        m.midi.chords = text->get() == "top" ? MidiChords::Top : MidiChords::Arpeggio;
    }
}

void readPicture(Manifest& m, const toml::node& node) {
    PictureInput picture;
    // The short form, picture = "picture.png", sets only the file; fit, dither and the rest keep
    // the defaults of PictureInput.
    if (node.as_string()) {
        picture.file = fileInFolder(m.directory, node.as_string()->get());
        m.picture = picture;
        return;
    }
    const toml::table* t = node.as_table();
    if (!t) throw InputError(placeOf(node), "'picture' must be a file name in quotes or a table ([picture])");
    const TableReader r(*t, "picture.", {"file", "fit", "dither", "reserved", "auto_reserve"}, m);
    if (!r.get("file")) throw InputError(placeOf(node), "'picture' needs a file (picture.file)");
    picture.file = r.path("file");
    if (const toml::node* f = r.get("fit")) {
        const auto* text = f->as_string();
        static const std::pair<const char*, PictureFit> kFits[] = {
            {"crop", PictureFit::Crop}, {"pad", PictureFit::Pad}, {"stretch", PictureFit::Stretch}};
        // A value that is no string leaves `text` null and matches nothing, so a wrong type and an
        // unknown word end in the same error.
        const auto* found = std::find_if(std::begin(kFits), std::end(kFits),
                                         [&](const auto& k) { return text && text->get() == k.first; });
        if (found == std::end(kFits))
            throw InputError(placeOf(*f), "'picture.fit' is \"crop\", \"pad\" or \"stretch\"");
        picture.fit = found->second;
    }
    if (const toml::node* d = r.get("dither")) {
        if (const auto* b = d->as_boolean()) {
            picture.dither = b->get() ? 1.0f : 0.0f;
        } else {
            // is_number() keeps other types out, while a whole 0 or 1 is accepted and read as a
            // double.
            const std::optional<double> v = d->is_number() ? d->value<double>() : std::nullopt;
            if (!v || *v < 0 || *v > 1)
                throw InputError(placeOf(*d), "'picture.dither' is a strength from 0 (none) to 1 (full), or true or false");
            picture.dither = static_cast<float>(*v);
        }
    }
    if (const toml::node* a = r.get("auto_reserve")) {
        const auto* b = a->as_boolean();
        if (!b) throw InputError(placeOf(*a), "'picture.auto_reserve' must be true or false");
        picture.autoReserve = b->get();
    }
    if (const toml::node* res = r.get("reserved")) {
        const char* what = "a list of entry ranges, e.g. [[245, 252], [16]]";
        for (const toml::node& range : arrayValue(*res, "picture.reserved", what)) {
            const auto* pair = range.as_array();
            // Each range is itself a list of one or two entries: [245, 252] gives the pair 245 and
            // 252, and [16] gives 16 and 16. An empty list or three entries are refused.
            if (!pair || pair->empty() || pair->size() > 2) throw InputError(placeOf(range), std::string("'picture.reserved' must be ") + what);
            const auto first = TableReader::numberOf<uint8_t>(*pair->get(0), "picture.reserved", 255);
            const auto last = pair->size() == 2 ? TableReader::numberOf<uint8_t>(*pair->get(1), "picture.reserved", 255) : first;
            if (last < first) throw InputError(placeOf(range), "a reserved range runs from its first entry up to its last");
            picture.reserved.emplace_back(first, last);
        }
    }
    m.picture = picture;
}

void readPalette(Manifest& m, const toml::table& table) {
    const PaletteTable palette = readPaletteTable(table);
    m.palette = palette.entries;
    // A key such as 200-231 sets many entries, so each gets a place of its own, "palette.200" to
    // "palette.231", next to the one for the table.
    for (const auto& [entry, place] : palette.places) m.places["palette." + std::to_string(entry)] = place;
}

void readCycles(Manifest& m, const toml::node& node) {
    const auto* list = node.as_array();
    // This check is what allows as_table() to be used below without a null test for each element.
    if (!list || !list->is_array_of_tables())
        throw InputError(placeOf(node), "'cycle' must be a list of tables ([[cycle]])");
    for (size_t i = 0; i < list->size(); ++i) {
        const std::string prefix = "cycle.";
        const TableReader r(*list->get(i)->as_table(), prefix,
                            {"slot", "first", "last", "delay", "direction", "region", "mask", "hue", "lightness",
                             "colours", "order"},
                            m);
        CycleSetting c;
        // A table without a slot takes its position in the list: the third one gets slot 2,
        // whatever slots the tables before it named.
        c.slot = r.number<unsigned>("slot", 15).value_or(static_cast<unsigned>(i));
        // A written slot above 15 has already been refused by number(); this catches a seventeenth
        // table that names no slot and so would get 16.
        if (c.slot > 15) throw InputError(placeOf(*list->get(i)), "there are 16 cycling slots, 0 to 15");
        c.first = r.number<uint8_t>("first", 255);
        c.last = r.number<uint8_t>("last", 255);
        c.delay = r.number<uint8_t>("delay", 255);
        c.direction = r.choice("direction", directionNames());
        // All the cycle tables share the prefix "cycle.", so a later table overwrites the places
        // of the keys before it. These entries by slot number keep the tables apart, and
        // projectInputs looks up the one for the mask.
        m.places["cycle." + std::to_string(c.slot)] = placeOf(*list->get(i));
        c.region = readCycleRegion(*list->get(i)->as_table(), m.directory);
        if (r.get("mask")) m.places["cycle." + std::to_string(c.slot) + ".mask"] = placeOf(*r.get("mask"));
        m.cycles.push_back(c);
    }
}

void readPatches(Manifest& m, const toml::node& node) {
    const auto* list = node.as_array();
    if (!list || !list->is_array_of_tables())
        throw InputError(placeOf(node), "'patch' must be a list of tables ([[patch]])");
    for (const toml::node& item : *list) {
        const TableReader r(*item.as_table(), "patch.", {"at", "bytes"}, m);
        Patch p;
        p.place = placeOf(item);
        // The last offset allowed is that of the image's last byte. With `at` bounded this way,
        // the sum in the end check below cannot overflow.
        const auto at = r.number<size_t>("at", 128537);
        const toml::node* b = r.get("bytes");
        if (!at || !b || !b->as_string()) throw InputError(p.place, "a patch needs 'at' and 'bytes' (hex in quotes)");
        p.at = *at;
        const std::string& hex = b->as_string()->get();
        std::string digits;
        // Spaces are dropped wherever they stand, so "01 0A" and "010A" give the same two bytes.
        for (const char c : hex)
            if (c != ' ') digits += c;
        // Must come before the conversion: std::stoul would throw its own exception on a pair that
        // is not hex, and an odd count would leave a single digit at the end.
        if (digits.size() % 2 != 0 || digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
            throw InputError(placeOf(*b), "'patch.bytes' must be pairs of hex digits");
        for (size_t i = 0; i < digits.size(); i += 2)
            p.bytes.push_back(static_cast<uint8_t>(std::stoul(digits.substr(i, 2), nullptr, 16)));
        // The end may touch 128538 but not pass it: one byte at 128537 fits, two do not.
        if (p.at + p.bytes.size() > 128538) throw InputError(p.place, "the patch runs past the end of the image");
        m.patches.push_back(std::move(p));
    }
}

}  // namespace

std::optional<std::string> closestKey(const std::string& key, const std::vector<std::string>& known) {
    return host::closestWord(key, known);
}

std::string tomlString(const std::string& text) {
    // The test picks out the control characters, which a TOML basic string may not hold as they
    // are, tab excepted. Bytes of 0x80 and up are not picked, so UTF-8 text is left out of it.
    return host::quotedString(
        text, [](unsigned char u) { return u < 0x20 || u == 0x7F; }, host::HexDigits::upper);
}

Manifest parseManifest(const std::string& text, const std::string& directory) {
    toml::table root;
    try {
        root = toml::parse(text);
    } catch (const toml::parse_error& e) {
        throw manifestSyntaxError(text, e.source().begin.line, e.source().begin.column, e.description());
    }
    Manifest m;
    // Must be set before any table is read, because path() and the picture and cycle readers join
    // file names to it.
    m.directory = directory;
    // An unknown table or key at the top level is refused here, before the contents of any table
    // are looked at.
    const TableReader top(root, "",
                          {"script", "banner", "startup", "cycle", "band", "text", "fonts", "picture", "palette",
                           "song", "patch"},
                          m);
    if (top.get("script")) m.script = top.path("script");
    if (const toml::node* n = top.get("banner")) {
        // Only the type is checked here; the length and the characters of the banner are not.
        if (!n->as_string()) throw InputError(placeOf(*n), "'banner' must be text in quotes");
        m.banner = n->as_string()->get();
    }
    if (const toml::node* n = top.get("startup")) {
        const TableReader r(tableValue(*n, "startup"), "startup.", keysOf("startup"), m);
        readSettings(m, r, "startup");
    }
    if (const toml::node* n = top.get("cycle")) readCycles(m, *n);
    if (const toml::node* n = top.get("band")) {
        // The two backdrop keys are not in settings(), so they are added by hand; without that the
        // reader would refuse them as unknown.
        const TableReader r(tableValue(*n, "band"), "band.", keysOf("band", {"backdrop", "backdrop_colour"}), m);
        readSettings(m, r, "band");
        m.backdrop = readBackdrop(r.get("backdrop"), r.get("backdrop_colour"));
    }
    if (const toml::node* n = top.get("text")) {
        const TableReader r(tableValue(*n, "text"), "text.", keysOf("text", {"mask_colours"}), m);
        readSettings(m, r, "text");
        if (const toml::node* mc = r.get("mask_colours")) {
            const toml::array& list = arrayValue(*mc, "text.mask_colours", "a list of up to eight colours");
            // A shorter list is kept at its own length and not padded here. Without the key
            // maskColours stays empty, which differs from an empty list.
            if (list.size() > 8) throw InputError(placeOf(*mc), "'text.mask_colours' holds at most eight colours");
            std::vector<uint16_t> colours;
            for (const toml::node& c : list) colours.push_back(TableReader::numberOf<uint16_t>(c, "text.mask_colours", 65535));
            m.maskColours = colours;
        }
    }
    if (const toml::node* n = top.get("fonts")) {
        const TableReader r(tableValue(*n, "fonts"), "fonts.", {"slot3", "slot4", "slot5", "slot6"}, m);
        // Slots that are not given get no entry, so m.fonts holds just the fonts the manifest
        // names, in slot order.
        for (unsigned slot = 3; slot <= 6; ++slot) {
            const std::string key = "slot" + std::to_string(slot);
            if (r.get(key.c_str())) m.fonts[slot] = r.path(key.c_str());
        }
    }
    if (const toml::node* n = top.get("picture")) readPicture(m, *n);
    if (const toml::node* n = top.get("palette")) readPalette(m, tableValue(*n, "palette"));
    if (const toml::node* n = top.get("song")) readSong(m, tableValue(*n, "song"));
    if (const toml::node* n = top.get("patch")) readPatches(m, *n);
    return m;
}

Manifest readManifest(const std::string& text, const std::string& file, const std::string& directory) {
    Manifest m;
    try {
        m = parseManifest(text, directory);
    } catch (const InputError& e) {
        throw ProjectError(file + ": " + e.what());
    }
    // parseManifest knows only the folder, so the name is set afterwards; inputPrefix starts its
    // messages with it and leaves it out when it is empty.
    m.file = file;
    return m;
}

}  // namespace intro::authoring
