/*
 * Turns a manifest into a finished image, with notes from the converters and findings from the
 * checks. buildProject starts from the default image and lays the author's inputs over it in a
 * fixed order: picture, settings, fonts, song, script, banner, and patches last. Only then does it
 * check the image and lint the script, so both see the values that will really play. An input that
 * cannot be read or converted stops the build with a ProjectError; a value past a limit becomes a
 * finding, and the image is still returned.
 */
#include "authoring/project_build.h"

#include <cstring>

#include "authoring/custom_font.h"
#include "authoring/input_error.h"
#include "authoring/midi.h"
#include "authoring/mml.h"
#include "authoring/note_list.h"
#include "authoring/project_inputs.h"
#include "authoring/project_picture.h"
#include "authoring/script_lint.h"
#include "authoring/script_text.h"
#include "host/input_file.h"
#include "image/cp437.h"
#include "image/default_image.h"
#include "image/image_check.h"
#include "image/layout.h"

namespace intro::authoring {

using namespace layout;

namespace {

std::string_view asText(const std::vector<uint8_t>& bytes) {
    // The view borrows the vector's bytes, so the vector has to outlive it.
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::string lowerExtension(const std::filesystem::path& p) {
    std::string e = p.extension().string();
    // The cast keeps tolower defined for bytes above 127, where a plain char may be negative.
    for (char& c : e) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return e;
}

// Runs one input's conversion, naming the file in any error.
template <class Work>
void convert(const std::filesystem::path& file, Work&& work) {
    try {
        work();
    } catch (const InputError& e) {
        // Only an InputError gets the file's name put in front; any other exception passes through
        // unchanged.
        throw ProjectError(file.string() + ": " + e.what());
    }
}

void putSong(const Manifest& m, IntroImage& image, BuildResult& result) {
    const std::filesystem::path& file = *m.song;
    const std::vector<uint8_t> bytes = readProjectInput(m, file);
    convert(file, [&] {
        SongKind kind;
        // A kind the manifest states wins over the extension, so a song with an unusual file name
        // can still be used.
        if (m.songKind) {
            kind = *m.songKind;
        } else {
            const std::string ext = lowerExtension(file);
            if (ext == ".mml") kind = SongKind::Mml;
            else if (ext == ".mid" || ext == ".midi") kind = SongKind::Midi;
            else if (ext == ".notes") kind = SongKind::Notes;
            else throw InputError("", "a song is .mml, .mid, .midi or .notes (or name it as song.mml, song.midi "
                                      "or song.notes)");
        }
        NoteList list;
        switch (kind) {
            case SongKind::Mml: list.events = parseMml(asText(bytes)); break;
            case SongKind::Midi: {
                MidiSong song = parseMidi(bytes, {m.midiTrack, m.midiPercussion});
                for (const std::string& w : song.warnings) result.notes.push_back(file.string() + ": " + w);
                list.events = std::move(song.events);
                break;
            }
            case SongKind::Notes: list = parseNoteList(asText(bytes)); break;
        }
        // The count is checked before writeSong, so a song that is too long throws with the
        // image's song untouched.
        if (list.events.size() > kMaxSongNotes)
            throw InputError("", "the song has " + std::to_string(list.events.size()) +
                                     " notes; an image holds at most 2,491");
        writeSong(image, list);
    });
}

void putFont(const Manifest& m, unsigned slot, const std::filesystem::path& file, IntroImage& image,
             BuildResult& result) {
    const std::vector<uint8_t> bytes = readProjectInput(m, file);
    convert(file, [&] {
        const LoadedFont font = lowerExtension(file) == ".png" ? readFontSheet(bytes) : readPsfFont(bytes);
        for (const std::string& w : font.warnings) result.notes.push_back(file.string() + ": " + w);
        // Slot 3 is the first custom font, so slot 5 lands two font sizes into the area. A slot
        // below 3 would wrap the unsigned subtraction, so callers must pass only custom slots.
        std::memcpy(image.bytes(kCustomFonts + kCustomFontSize * (slot - 3), kCustomFontSize).data(),
                    font.glyphs.data(), kCustomFontSize);
        // The selector changes only after the glyphs are in place; a font that fails to load
        // throws before either is touched.
        kFontSlotRomSelectors.set(image, slot, 0);
    });
}

void putSettings(const Manifest& m, IntroImage& image) {
    // A setting the manifest leaves out keeps the value already in the image. Nothing is
    // range-checked here: checkImage judges the result at the end of the build.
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
        // All eight entries are written, so none of the old colours remain: a list of three sets
        // entries 0 to 2 and puts 277 in 3 to 7. Colours after the eighth are ignored.
        for (size_t i = 0; i < 8; ++i)
            kMaskColours.set(image, i, i < m.maskColours->size() ? (*m.maskColours)[i] : 277);
    }
    // Each entry takes three bytes, so entry 10 starts 30 bytes into the palette. This runs after
    // the picture is loaded, so the manifest's colours have the last word.
    for (const auto& [entry, rgb] : m.palette)
        for (size_t c = 0; c < 3; ++c) image.setU8(kPicturePalette + 3 * entry + c, rgb[c]);
}

void putBanner(const std::string& text, const std::string& manifestName, const Manifest& m, IntroImage& image) {
    const std::string place = m.places.count("banner") ? m.places.at("banner") + ": " : "";
    const intro::Cp437Line line = intro::utf8LineToCp437(text);
    if (!line) throw ProjectError(manifestName + ": " + place + "banner " + line.error->message());
    // The length is counted after conversion, so an é, two bytes in UTF-8, counts as one
    // character.
    if (line.bytes.size() > kExitBannerSize)
        throw ProjectError(manifestName + ": " + place + "the banner has " + std::to_string(line.bytes.size()) +
                           " characters; it holds at most 64");
    // Clearing first keeps the end of a longer earlier banner from showing behind a shorter one.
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
        // The prefix is 16 characters long, so the slot runs from there to the next space:
        // "CycleTable slot 3 ..." gives "cycle.3". With no further space, substr stops at the end
        // of the string.
        const size_t end = field.find(' ', 16);
        return "cycle." + field.substr(16, end - 16);
    }
    return "";
}

void putPatch(const Patch& p, IntroImage& image) {
    for (size_t i = 0; i < p.bytes.size(); ++i) {
        // A patch addresses the blocks and the exit banner as one run: four bytes at kBlocksSize -
        // 2 put two in the blocks and two at the banner's start. The patch must end within the
        // banner.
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
        throw ProjectError(e.what());
    }
    Manifest m;
    try {
        // The manifest's own folder goes to the parser along with the text, not the current
        // directory.
        m = parseManifest(std::string(asText(bytes)), file.parent_path());
    } catch (const InputError& e) {
        throw ProjectError(file.string() + ": " + e.what());
    }
    m.file = file;
    if (!allowOutside) confineProjectInputs(m);
    return m;
}

BuildResult buildProject(const Manifest& m, const std::string& manifestName) {
    BuildResult result{makeDefaultImage(), {}, {}};
    IntroImage& image = result.image;
    if (m.picture) {
        const std::filesystem::path& file = m.picture->file;
        const std::vector<uint8_t> bytes = readProjectInput(m, file);
        convert(file, [&] {
            for (const std::string& w : loadPicture(*m.picture, bytes, m.palette, image))
                result.notes.push_back(file.string() + ": " + w);
        });
    }
    putSettings(m, image);
    for (const auto& [slot, file] : m.fonts) putFont(m, slot, file, image, result);
    if (m.song) putSong(m, image, result);
    // Kept outside the block below because the lint at the end needs its bytes and its map back to
    // source places.
    ConvertedScript script;
    if (m.script) {
        const std::vector<uint8_t> bytes = readProjectInput(m, *m.script);
        convert(*m.script, [&] { script = convertScript(asText(bytes)); });
        auto area = image.bytes(kScriptText, kScriptTextSize);
        // Zeroing the whole area first removes the default script's text behind a shorter one.
        std::fill(area.begin(), area.end(), 0);
        std::copy(script.bytes.begin(), script.bytes.end(), area.begin());
    }
    if (m.banner) putBanner(*m.banner, manifestName, m, image);
    // Patches come last so they override everything above; where two overlap, the later one wins.
    for (const Patch& p : m.patches) putPatch(p, image);

    for (const LimitViolation& v : checkImage(image)) {
        if (!v.where.empty()) continue;  // the script's own, which the lint says in the author's terms
        const std::string key = keyOfField(v.field);
        const auto place = m.places.find(key);
        std::string line = manifestName + ": ";
        if (place != m.places.end()) line += place->second + ": ";
        result.findings.push_back(line + v.message());
    }
    if (m.script) {
        LintContext context = LintContext::of(image);
        // The converted bytes carry no padding, so whatever follows the end marker is the author's
        // own text and worth a finding.
        context.textAfterEndIsFinding = true;
        for (const ScriptFinding& f : lintScript(script.bytes, context))
            result.findings.push_back(m.script->string() + ": " + script.place(f.offset) + ": " + f.message);
    } else {
        // Without a script file the image's own area is linted. It is read at its full size, so
        // bytes after the end marker are not reported, and findings can name only a byte offset.
        const auto area = image.bytes(kScriptText, kScriptTextSize);
        for (const ScriptFinding& f : lintScript(area, LintContext::of(image)))
            result.findings.push_back(manifestName + ": script byte " + std::to_string(f.offset) + ": " + f.message);
    }
    return result;
}

}  // namespace intro::authoring
