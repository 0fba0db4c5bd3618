/*
 * Builds an intro image from a manifest, starting from the built-in image and replacing what the
 * manifest gives. buildProject writes the settings, fonts, song, script and banner first, then
 * places the colour cycles and only then loads the picture, which has to know the entries the
 * effects use. The manifest's palette entries and raw patches go over all of that, and the result
 * is checked, linted and measured. Input that cannot be converted ends the build with a
 * ProjectError; broken limits are gathered as findings and remarks as notes in the BuildResult the
 * steps share.
 */
#include "authoring/project/build.h"

#include <cstring>
#include <map>

#include "authoring/common/input_error.h"
#include "authoring/font/custom_font.h"
#include "authoring/project/budget.h"
#include "authoring/project/band_backdrop.h"
#include "authoring/project/colour_safety.h"
#include "authoring/project/colour_use.h"
#include "authoring/project/cycle_ramps.h"
#include "authoring/project/file_kind.h"
#include "authoring/project/inputs.h"
#include "authoring/project/picture.h"
#include "authoring/project/picture_cycles.h"
#include "authoring/project/settings.h"
#include "authoring/script/cp437_stand_ins.h"
#include "authoring/script/lint.h"
#include "authoring/script/text.h"
#include "authoring/song/limit.h"
#include "authoring/song/midi.h"
#include "authoring/song/mml.h"
#include "authoring/song/note_list.h"
#include "image/cp437.h"
#include "image/default_image.h"
#include "image/image_check.h"
#include "image/layout.h"

namespace intro::authoring {

using namespace layout;

namespace {

// A view, not a copy: the bytes must outlive whatever is read from it.
std::string_view asText(std::span<const uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace

SongKind songKindOf(const Manifest& m) {
    if (const std::optional<SongKind> kind = songKindByName(m)) return *kind;
    throw InputError("", "a song is .mml, .mid, .midi or .notes (or name it as song.mml, song.midi or song.notes)");
}

// m.song must be set. Each format is read into plain note events, which limitSong then cuts to
// m.maxNotes; remarks go to `notes` under the song's file name.
NoteList convertSong(const Manifest& m, std::span<const uint8_t> bytes, std::vector<std::string>& notes) {
    const std::string& file = *m.song;
    NoteList list;
    std::vector<NoteEvent> events;
    std::optional<double> endOffset;  // MIDI songs can be cut by time too
    switch (songKindOf(m)) {
        case SongKind::Mml: {
            // The reader stops at the cut, so the note cannot say how long the song was.
            bool cut = false;
            events = parseMml(asText(bytes), m.maxNotes, &cut);
            if (cut)
                notes.push_back(file + ": note: " + cutNote(events, events.size(), std::nullopt));
            break;
        }
        case SongKind::Midi: {
            MidiSong song = parseMidi(bytes, m.midi);
            for (const std::string& w : song.warnings) notes.push_back(file + ": note: " + w);
            events = std::move(song.events);
            // Stays empty for the other formats. A MIDI song without a start time counts from 0.
            endOffset = m.midi.start.value_or(0.0);
            break;
        }
        case SongKind::Notes:
            // The events are taken out to be cut and put back below, while the list itself is kept
            // and returned.
            list = parseNoteList(asText(bytes));
            events = std::move(list.events);
            break;
    }
    LimitedSong song = limitSong(std::move(events), m.maxNotes, endOffset);
    if (song.note) notes.push_back(file + ": note: " + *song.note);
    list.events = std::move(song.events);
    return list;
}

namespace {

// Runs a conversion, naming what it converts in any error.
template <class Work>
void convert(const std::string& name, Work&& work) {
    // Stops the build at the first input that fails: the InputError becomes a ProjectError
    // carrying the name.
    try {
        work();
    } catch (const InputError& e) {
        throw ProjectError(name + ": " + e.what());
    }
}

// Runs one input's conversion, naming the manifest's key and the file in
// any error.
template <class Work>
void convert(const Manifest& m, const std::string& file, Work&& work) {
    try {
        work();
    } catch (const InputError& e) {
        throw ProjectError(inputErrorLines(m, file, e));
    }
}

std::vector<uint8_t> inputBytes(const Manifest& m, const InputSource& inputs, const std::string& file) {
    return inputs.bytes(m, projectInput(m, file));
}

// The bytes are fetched outside convert(), so an error in reading them is passed on as the input
// source reports it.
void putSong(const Manifest& m, const InputSource& inputs, IntroImage& image, BuildResult& result) {
    const std::vector<uint8_t> bytes = inputBytes(m, inputs, *m.song);
    convert(m, *m.song, [&] { writeSong(image, convertSong(m, bytes, result.notes)); });
}

void putFont(const Manifest& m, const InputSource& inputs, unsigned slot, const std::string& file,
             IntroImage& image, BuildResult& result) {
    const std::vector<uint8_t> bytes = inputBytes(m, inputs, file);
    convert(m, file, [&] {
        const LoadedFont font = isFontSheet(file) ? readFontSheet(bytes) : readPsfFont(bytes);
        for (const std::string& w : font.warnings) result.notes.push_back(file + ": note: " + w);
        // Custom slots start at 3: slot 3 goes to the start of the font area, slot 5 two font
        // sizes in. A lower slot would wrap round, so the manifest must not hold one.
        std::memcpy(image.bytes(kCustomFonts + kCustomFontSize * (slot - 3), kCustomFontSize).data(),
                    font.glyphs.data(), kCustomFontSize);
        kFontSlotRomSelectors.set(image, slot, 0);
    });
}

// Writes only the keys the manifest gives; everything else keeps the built-in image's value. Each
// part of a cycle slot is optional in the same way.
void putSettings(const Manifest& m, IntroImage& image) {
    for (const Setting& s : settings())
        if (const auto given = m.settings.find(s.key); given != m.settings.end()) s.field.set(image, given->second);
    for (const CycleSetting& c : m.cycles) {
        if (c.first) kCycleFirst.set(image, c.slot, *c.first);
        if (c.last) kCycleLast.set(image, c.slot, *c.last);
        if (c.delay) kCycleDelay.set(image, c.slot, *c.delay);
        if (c.direction) kCycleDirection.set(image, c.slot, *c.direction);
    }
    // The list replaces all eight colours at once. With two given, places 2 to 7 become 277, so
    // none of the built-in image's colours remain among them.
    if (m.maskColours) {
        for (size_t i = 0; i < 8; ++i)
            kMaskColours.set(image, i, i < m.maskColours->size() ? (*m.maskColours)[i] : 277);
    }
}

// Entry 10 starts at palette byte 30. This has to run after the picture is stored, which would
// otherwise overwrite these levels.
void putPalette(const Manifest& m, IntroImage& image) {
    for (const auto& [entry, rgb] : m.palette)
        for (size_t c = 0; c < 3; ++c) image.setU8(kPicturePalette + 3 * entry + c, rgb[c]);
}

void putBanner(const std::string& text, const std::string& manifestName, const Manifest& m, IntroImage& image,
               BuildResult& result) {
    const std::string place = manifestName + ": " + (m.places.count("banner") ? m.places.at("banner") + ": " : "");
    // As in the script: typographic characters get their stand-ins, and
    // every character with none is listed.
    const Cp437Text line = toCp437WithStandIns(text);
    // Every refused character gets its own line in a single error, so the author can correct them
    // all after one build.
    if (!line.refused.empty()) {
        std::string lines;
        for (const Cp437Text::Refused& r : line.refused)
            lines += (lines.empty() ? "" : "\n") + place + "banner column " + std::to_string(r.column) + ": " + r.reason;
        throw ProjectError(lines);
    }
    // Counted by character, so a quote mark used five times gives one note, not five.
    std::map<char32_t, size_t> standIns;
    for (const Cp437Text::Replaced& r : line.replaced) ++standIns[r.character];
    for (const auto& [character, count] : standIns)
        result.notes.push_back(place + "note: banner: " + standInNote(character, count));
    // Measured after conversion, when each character is one byte; the length of the manifest's
    // text would count accented letters more than once.
    if (line.bytes.size() > kExitBannerSize)
        throw ProjectError(place + "the banner has " + std::to_string(line.bytes.size()) +
                           " characters; it holds at most 64");
    // Cleared first so that a shorter banner is followed by zeros, not by the end of the earlier
    // one.
    image.exitBanner.fill(0);
    std::copy(line.bytes.begin(), line.bytes.end(), image.exitBanner.begin());
}

// The manifest key behind an image field the limits check names.
std::string keyOfField(const std::string& field) {
    // The prefix "CycleTable slot " is 16 characters long, so the slot number starts at 16 and
    // runs to the next space: "CycleTable slot 2 first" gives "cycle.2". A field with no key gives
    // an empty string.
    if (const Setting* s = settingOfField(field)) return std::string(s->key);
    if (field.starts_with("CycleTable slot ")) {
        const size_t end = field.find(' ', 16);
        return "cycle." + field.substr(16, end - 16);
    }
    return "";
}

// A broken limit of the image as the manifest says it: "band.y = 300,
// allowed 1-165", "cycle.2 first and last = 7, ...".
std::string findingText(LimitViolation v, const std::string& key) {
    // `v` is the function's own copy. A setting's field is replaced by its key, while a cycle
    // field has only its table and slot replaced, so "CycleTable slot 2 first" reads "cycle.2
    // first".
    if (settingOfField(v.field)) v.field = key;
    else if (key.starts_with("cycle.")) v.field.replace(0, v.field.find(' ', 16), key);
    v.allowed = inManifestTerms(v.allowed);
    return v.message();
}

// Patch offsets run through the blocks and on into the exit banner, so offset kBlocksSize + 2 is
// banner byte 2 and one patch may span both. The caller must keep the whole patch within the two.
void putPatch(const Patch& p, IntroImage& image) {
    for (size_t i = 0; i < p.bytes.size(); ++i) {
        const size_t at = p.at + i;
        if (at < kBlocksSize) image.blocks[at] = p.bytes[i];
        else image.exitBanner[at - kBlocksSize] = p.bytes[i];
    }
}

}  // namespace

BuildResult buildProject(const Manifest& m, const InputSource& inputs, const std::string& manifestName) {
    BuildResult result{makeDefaultImage(), {}, {}, {}};
    IntroImage& image = result.image;
    putSettings(m, image);
    for (const auto& [slot, file] : m.fonts) putFont(m, inputs, slot, file, image, result);
    if (m.song) putSong(m, inputs, image, result);
    ConvertedScript script;
    if (m.script) {
        const std::vector<uint8_t> bytes = inputBytes(m, inputs, *m.script);
        convert(m, *m.script, [&] { script = convertScript(asText(bytes)); });
        // The whole area is zeroed before the copy, or the end of a longer built-in script would
        // remain after the new one.
        auto area = image.bytes(kScriptText, kScriptTextSize);
        std::fill(area.begin(), area.end(), 0);
        std::copy(script.bytes.begin(), script.bytes.end(), area.begin());
        for (const ScriptNote& n : script.notes)
            result.notes.push_back(*m.script + ": " + script.place(n.offset) + ": note: " + n.message);
    }
    if (m.banner) putBanner(*m.banner, manifestName, m, image, result);

    // The picture last of the inputs, so that it keeps clear of the entries
    // the script and the cycling use.
    std::vector<CycleRamp> ramps;
    convert(manifestName, [&] { ramps = placeCycleRamps(m, manifestName, image, result.notes); });
    // Found from the image itself, so the settings and the script must already be in it.
    const std::vector<ColourUse> uses = effectColours(image);
    const EntrySet effects = effectEntries(m, uses);
    // Entries that are meant to cycle. The picture's own cycles are added below; the backdrop
    // avoids the whole set, and colourNotes is given it too.
    EntrySet cycledOnPurpose = rampEntries(ramps);
    // Needs the band's settings and the script, and must be ready before the picture because
    // loadPicture takes it.
    const std::optional<RowTint> backdrop =
        m.backdrop ? std::optional<RowTint>(backdropRows(*m.backdrop, image)) : std::nullopt;
    // Stays true for the built-in picture, which is tinted in its own palette below.
    bool keptPalette = true;
    if (m.picture) {
        const std::string& file = m.picture->file;
        const ProjectInput input = projectInput(m, file);
        std::vector<PictureRamp> areas = pictureRamps(m, inputs, ramps);
        ImportedPicture picture;
        convert(m, file, [&] {
            // With autoReserve off an empty set is passed, and the effects' entries are not held
            // back from the picture.
            picture = loadPicture(*m.picture, inputs.picture(m, input), m.palette,
                                  m.picture->autoReserve ? effects : EntrySet{}, image, std::move(areas), backdrop);
            keptPalette = picture.indexed;
            for (const std::string& w : picture.warnings) result.notes.push_back(file + ": note: " + w);
        });
        for (std::string& n : rampNotes(m, manifestName, ramps, picture, image)) result.notes.push_back(std::move(n));
        cycledOnPurpose |= putPictureCycles(m, picture, uses, image, result.notes);
    }
    if (backdrop) {
        // Only for a picture that kept its palette; the colours are matched against the palette as
        // it stands before the manifest's entries are written.
        if (keptPalette) tintKeptPicture(image, *backdrop, effects | cycledOnPurpose);
        // When only the colour was given, the note points at that key's place instead.
        const auto place = m.places.find(m.places.count("band.backdrop") ? "band.backdrop" : "band.backdrop_colour");
        result.notes.push_back(manifestName + (place == m.places.end() ? "" : ": " + place->second) + ": note: " +
                               backdropNote(*m.backdrop, *backdrop,
                                            m.picture ? m.picture->file : "the built-in picture"));
    }
    std::array<uint8_t, 768> ownPalette{};
    // Kept from before putPalette and the patches, so that colourNotes has the picture's own
    // colours beside the final ones.
    std::copy_n(image.bytes(kPicturePalette, 768).begin(), 768, ownPalette.begin());
    putPalette(m, image);
    // Last of all writes, so a patch wins over every other source. Later patches win over earlier
    // ones where they overlap.
    for (const Patch& p : m.patches) putPatch(p, image);

    // Where a script byte is: its line and column in the script file, or its
    // byte in the built-in script.
    const auto scriptFinding = [&](size_t offset, const std::string& text) {
        return m.script ? Finding::of(*m.script, script.place(offset), text)
                        : Finding::of(manifestName, "script byte " + std::to_string(offset), text);
    };
    const auto scriptPlace = [&](size_t offset) {
        const Finding f = scriptFinding(offset, "");
        return f.file + ": " + f.place;
    };
    std::optional<Finding> markerNeverReached;
    for (const LimitViolation& v : checkImage(image)) {
        if (!v.where.empty()) continue;  // the script's own, which the lint says in the author's terms
        // Held back and added after the lint's findings, so that the command at fault is listed
        // before its effect.
        if (v.field == "ScriptText" && m.script) {
            // The lint names the command that swallows it; this says where it went.
            markerNeverReached = scriptFinding(findEndMarker(script.bytes),
                                               "the player never reaches the end marker [END]: a command "
                                               "before it takes it as its parameters");
            continue;
        }
        const std::string key = keyOfField(v.field);
        const auto place = m.places.find(key);
        result.findings.push_back(
            Finding::of(manifestName, place != m.places.end() ? place->second : "", findingText(v, key)));
    }
    LintContext context = LintContext::of(image);
    context.textAfterEndIsFinding = m.script.has_value();
    // The converted bytes, not the padded area of the image, because script.place works on offsets
    // into them.
    const auto lintedBytes = m.script ? std::span<const uint8_t>(script.bytes) : image.bytes(kScriptText, kScriptTextSize);
    for (const ScriptFinding& f : lintScript(lintedBytes, context))
        result.findings.push_back(scriptFinding(f.offset, f.message));
    if (markerNeverReached) result.findings.push_back(*markerNeverReached);

    PlaceNames names;
    // These functions refer to locals of this build, so `names` must not be kept beyond it.
    names.scriptCommand = scriptPlace;
    names.manifestKey = [&](const std::string& key) {
        const auto place = m.places.find(key);
        return place == m.places.end() ? manifestName : manifestName + ": " + place->second;
    };
    names.picture = m.picture ? m.picture->file : "the built-in picture";
    // The effects' colours are found again here because the patches may have changed the settings
    // or the script since `uses` was taken.
    for (std::string& n : colourNotes(image, ownPalette, m, effectColours(image), names, cycledOnPurpose))
        result.notes.push_back(std::move(n));
    result.budget = buildBudget(image, effects, m.fonts);
    return result;
}

}  // namespace intro::authoring
