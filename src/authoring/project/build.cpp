#include "authoring/project/build.h"

#include <cstring>

#include "authoring/common/input_error.h"
#include "authoring/font/custom_font.h"
#include "authoring/project/budget.h"
#include "authoring/project/colour_safety.h"
#include "authoring/project/colour_use.h"
#include "authoring/project/file_kind.h"
#include "authoring/project/inputs.h"
#include "authoring/project/manifest_file.h"
#include "authoring/project/picture.h"
#include "authoring/script/lint.h"
#include "authoring/script/text.h"
#include "authoring/song/limit.h"
#include "authoring/song/midi.h"
#include "authoring/song/mml.h"
#include "authoring/song/note_list.h"
#include "host/files/input_file.h"
#include "image/cp437.h"
#include "image/default_image.h"
#include "image/image_check.h"
#include "image/layout.h"

namespace intro::authoring {

using namespace layout;

namespace {

std::string_view asText(std::span<const uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace

SongKind songKindOf(const Manifest& m) {
    if (const std::optional<SongKind> kind = songKindByName(m)) return *kind;
    throw InputError("", "a song is .mml, .mid, .midi or .notes (or name it as song.mml, song.midi or song.notes)");
}

NoteList convertSong(const Manifest& m, std::span<const uint8_t> bytes, std::vector<std::string>& notes) {
    const std::string file = m.song->string();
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
            endOffset = m.midi.start.value_or(0.0);
            break;
        }
        case SongKind::Notes:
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

// Runs one input's conversion, naming the manifest's key and the file in
// any error.
template <class Work>
void convert(const Manifest& m, const std::filesystem::path& file, Work&& work) {
    try {
        work();
    } catch (const InputError& e) {
        throw ProjectError(inputErrorLines(m, file, e));
    }
}

void putSong(const Manifest& m, IntroImage& image, BuildResult& result) {
    const std::vector<uint8_t> bytes = readProjectInput(m, *m.song);
    convert(m, *m.song, [&] { writeSong(image, convertSong(m, bytes, result.notes)); });
}

void putFont(const Manifest& m, unsigned slot, const std::filesystem::path& file, IntroImage& image,
             BuildResult& result) {
    const std::vector<uint8_t> bytes = readProjectInput(m, file);
    convert(m, file, [&] {
        const LoadedFont font = isFontSheet(file) ? readFontSheet(bytes) : readPsfFont(bytes);
        for (const std::string& w : font.warnings) result.notes.push_back(file.string() + ": note: " + w);
        std::memcpy(image.bytes(kCustomFonts + kCustomFontSize * (slot - 3), kCustomFontSize).data(),
                    font.glyphs.data(), kCustomFontSize);
        kFontSlotRomSelectors.set(image, slot, 0);
    });
}

void putSettings(const Manifest& m, IntroImage& image) {
    if (m.entryEffect) kEntryEffect.set(image, *m.entryEffect);
    if (m.showTransition) kShowTransition.set(image, *m.showTransition);
    if (m.exitTransition) kExitTransition.set(image, *m.exitTransition);
    for (const CycleSetting& c : m.cycles) {
        if (c.first) kCycleFirst.set(image, c.slot, *c.first);
        if (c.last) kCycleLast.set(image, c.slot, *c.last);
        if (c.delay) kCycleDelay.set(image, c.slot, *c.delay);
        if (c.direction) kCycleDirection.set(image, c.slot, *c.direction);
    }
    if (m.bandY) kBandY.set(image, *m.bandY);
    if (m.topLimit) kTopLimit.set(image, *m.topLimit);
    if (m.bottomLimit) kBottomLimit.set(image, *m.bottomLimit);
    if (m.clipLeft) kClipLeft.set(image, *m.clipLeft);
    if (m.clipRight) kClipRight.set(image, *m.clipRight);
    if (m.motion) kMotion.set(image, *m.motion);
    if (m.speed) kSpeed.set(image, *m.speed);
    if (m.fontSlot) kFontSlot.set(image, *m.fontSlot);
    if (m.doubleHeight) kDoubleHeight.set(image, *m.doubleHeight);
    if (m.maskColours) {
        for (size_t i = 0; i < 8; ++i)
            kMaskColours.set(image, i, i < m.maskColours->size() ? (*m.maskColours)[i] : 277);
    }
}

void putPalette(const Manifest& m, IntroImage& image) {
    for (const auto& [entry, rgb] : m.palette)
        for (size_t c = 0; c < 3; ++c) image.setU8(kPicturePalette + 3 * entry + c, rgb[c]);
}

void putBanner(const std::string& text, const std::string& manifestName, const Manifest& m, IntroImage& image) {
    const std::string place = m.places.count("banner") ? m.places.at("banner") + ": " : "";
    const intro::Cp437Line line = intro::utf8LineToCp437(text);
    if (!line) throw ProjectError(manifestName + ": " + place + "banner " + line.error->message());
    if (line.bytes.size() > kExitBannerSize)
        throw ProjectError(manifestName + ": " + place + "the banner has " + std::to_string(line.bytes.size()) +
                           " characters; it holds at most 64");
    image.exitBanner.fill(0);
    std::copy(line.bytes.begin(), line.bytes.end(), image.exitBanner.begin());
}

// The manifest key behind an image field the limits check names.
std::string keyOfField(const std::string& field) {
    static const std::pair<const char*, const char*> keys[] = {
        {"entryEffect", "startup.entry_effect"}, {"showTransition", "startup.show_transition"},
        {"exitTransition", "startup.exit_transition"}, {"fontSlot", "text.font_slot"},
        {"speed", "text.speed"}, {"clipLeft", "band.clip_left"}, {"clipRight", "band.clip_right"},
        {"bottomLimit", "band.bottom"}, {"bandY", "band.y"}};
    for (const auto& [f, key] : keys)
        if (field == f) return key;
    if (field.starts_with("CycleTable slot ")) {
        const size_t end = field.find(' ', 16);
        return "cycle." + field.substr(16, end - 16);
    }
    return "";
}

void putPatch(const Patch& p, IntroImage& image) {
    for (size_t i = 0; i < p.bytes.size(); ++i) {
        const size_t at = p.at + i;
        if (at < kBlocksSize) image.blocks[at] = p.bytes[i];
        else image.exitBanner[at - kBlocksSize] = p.bytes[i];
    }
}

}  // namespace

Manifest readManifestFile(const std::filesystem::path& file, bool allowOutside) {
    std::vector<uint8_t> bytes;
    try {
        bytes = host::readInputFile(file, inputLimit(InputKind::Manifest),
                                    inputKindName(InputKind::Manifest));
    } catch (const host::InputFileError& e) {
        if (const auto other = notAManifestFile(file)) throw ProjectError(file.string() + ": " + *other);
        throw ProjectError(e.what());
    }
    Manifest m;
    try {
        m = parseManifest(std::string(asText(bytes)), file.parent_path());
    } catch (const InputError& e) {
        if (const auto other = notAManifest(bytes, bytes.size(), file.string()))
            throw ProjectError(file.string() + ": " + *other);
        throw ProjectError(file.string() + ": " + e.what());
    }
    m.file = file;
    if (!allowOutside) confineProjectInputs(m);
    return m;
}

BuildResult buildProject(const Manifest& m, const std::string& manifestName) {
    BuildResult result{makeDefaultImage(), {}, {}, {}};
    IntroImage& image = result.image;
    putSettings(m, image);
    for (const auto& [slot, file] : m.fonts) putFont(m, slot, file, image, result);
    if (m.song) putSong(m, image, result);
    ConvertedScript script;
    if (m.script) {
        const std::vector<uint8_t> bytes = readProjectInput(m, *m.script);
        convert(m, *m.script, [&] { script = convertScript(asText(bytes)); });
        auto area = image.bytes(kScriptText, kScriptTextSize);
        std::fill(area.begin(), area.end(), 0);
        std::copy(script.bytes.begin(), script.bytes.end(), area.begin());
        for (const ScriptNote& n : script.notes)
            result.notes.push_back(m.script->string() + ": " + script.place(n.offset) + ": note: " + n.message);
    }
    if (m.banner) putBanner(*m.banner, manifestName, m, image);

    // The picture last of the inputs, so that it keeps clear of the entries
    // the script and the cycling use.
    const std::vector<ColourUse> uses = effectColours(image);
    const EntrySet effects = effectEntries(m, uses);
    if (m.picture) {
        const std::filesystem::path& file = m.picture->file;
        const std::vector<uint8_t> bytes = readProjectInput(m, file);
        convert(m, file, [&] {
            const ImportedPicture picture = loadPicture(*m.picture, bytes, m.palette,
                                                        m.picture->autoReserve ? effects : EntrySet{}, image);
            for (const std::string& w : picture.warnings) result.notes.push_back(file.string() + ": note: " + w);
        });
    }
    std::array<uint8_t, 768> ownPalette{};
    std::copy_n(image.bytes(kPicturePalette, 768).begin(), 768, ownPalette.begin());
    putPalette(m, image);
    for (const Patch& p : m.patches) putPatch(p, image);

    const auto scriptPlace = [&](size_t offset) {
        return m.script ? m.script->string() + ": " + script.place(offset)
                        : manifestName + ": script byte " + std::to_string(offset);
    };
    std::optional<std::string> markerNeverReached;
    for (const LimitViolation& v : checkImage(image)) {
        if (!v.where.empty()) continue;  // the script's own, which the lint says in the author's terms
        if (v.field == "ScriptText" && m.script) {
            // The lint names the command that swallows it; this says where it went.
            markerNeverReached = scriptPlace(findEndMarker(script.bytes)) +
                                 ": the player never reaches the end marker [END]: a command before it "
                                 "takes it as its parameters";
            continue;
        }
        const std::string key = keyOfField(v.field);
        const auto place = m.places.find(key);
        std::string line = manifestName + ": ";
        if (place != m.places.end()) line += place->second + ": ";
        result.findings.push_back(line + v.message());
    }
    LintContext context = LintContext::of(image);
    context.textAfterEndIsFinding = m.script.has_value();
    const auto lintedBytes = m.script ? std::span<const uint8_t>(script.bytes) : image.bytes(kScriptText, kScriptTextSize);
    for (const ScriptFinding& f : lintScript(lintedBytes, context))
        result.findings.push_back(scriptPlace(f.offset) + ": " + f.message);
    if (markerNeverReached) result.findings.push_back(*markerNeverReached);

    PlaceNames names;
    names.scriptCommand = scriptPlace;
    names.manifestKey = [&](const std::string& key) {
        const auto place = m.places.find(key);
        return place == m.places.end() ? manifestName : manifestName + ": " + place->second;
    };
    names.picture = m.picture ? m.picture->file.string() : "the built-in picture";
    for (std::string& n : colourNotes(image, ownPalette, m, uses, names)) result.notes.push_back(std::move(n));
    result.budget = buildBudget(image, effects, m.fonts);
    return result;
}

}  // namespace intro::authoring
