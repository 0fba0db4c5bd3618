/*
 * Lists the files that a manifest names, each with its key, place and kind, and words the errors
 * about them. The list is built anew from the manifest on each call; projectInput searches it by
 * file, and inputErrorLines uses that to point an error at the key behind it. MemoryInputs serves
 * bytes from its map within the limit for the input's kind, and its pictures fall back on the base
 * class, which decodes those bytes.
 */
#include "authoring/project/inputs.h"

#include <stdexcept>

#include "authoring/common/input_error.h"
#include "authoring/project/file_kind.h"
#include "authoring/script/text.h"

namespace intro::authoring {

namespace {

// A song file of an extension no song has is read within the bound of a MIDI
// file; building then refuses it.
InputKind songKind(const Manifest& m) {
    switch (songKindByName(m).value_or(SongKind::Midi)) {
        case SongKind::Mml:
            return InputKind::Mml;
        case SongKind::Notes:
            return InputKind::NoteList;
        case SongKind::Midi:
            break;
    }
    return InputKind::Midi;
}

// The first of the keys that the manifest gives.
std::string givenKey(const Manifest& m, std::initializer_list<const char*> keys) {
    for (const char* key : keys)
        if (m.places.count(key)) return key;
    // With no place recorded for any of the keys, the first one still names the input, and `add`
    // then leaves its place empty.
    return *keys.begin();
}

}  // namespace

std::vector<ProjectInput> projectInputs(const Manifest& m) {
    std::vector<ProjectInput> inputs;
    const auto add = [&](const std::string& key, const std::string& file, InputKind kind) {
        const auto place = m.places.find(key);
        inputs.push_back({key, place == m.places.end() ? "" : place->second, file, kind});
    };
    if (m.script) add("script", *m.script, InputKind::Script);
    // A [picture] table records both "picture" and "picture.file", so the narrower key is tried
    // first; the short form records "picture" alone.
    if (m.picture)
        add(givenKey(m, {"picture.file", "picture"}), m.picture->file, InputKind::Picture);
    if (m.song)
        add(givenKey(m, {"song.file", "song.mml", "song.midi", "song.notes"}), *m.song,
            songKind(m));
    for (const auto& [slot, file] : m.fonts)
        add("fonts.slot" + std::to_string(slot), file,
            isFontSheet(file) ? InputKind::FontSheet : InputKind::PsfFont);
    // The key must match the one readCycles records for the slot, such as "cycle.2.mask", or the
    // place is not found.
    for (const CycleSetting& c : m.cycles)
        if (c.region.mask) add("cycle." + std::to_string(c.slot) + ".mask", *c.region.mask, InputKind::Picture);
    return inputs;
}

ProjectInput projectInput(const Manifest& m, const std::string& file) {
    // When two keys name the same file, the first in the list's order wins, and errors about that
    // file point there.
    for (ProjectInput& input : projectInputs(m))
        if (input.file == file) return input;
    throw std::logic_error(file + " is not a file the manifest names");
}

std::string inputPrefix(const Manifest& m, const ProjectInput& input) {
    std::string text = m.file.empty() ? std::string() : m.file + ": ";
    if (!input.place.empty()) text += input.place + ": ";
    return text + input.key + ": ";
}

std::string inputErrorLines(const Manifest& m, const std::string& file, const InputError& e) {
    if (m.script && file == *m.script) {
        const auto* characters = dynamic_cast<const UnwritableCharacters*>(&e);
        if (!characters) return file + ": " + e.what();
        // Every one at once, up to a screenful of them.
        constexpr size_t kListed = 100;
        const std::vector<InputError>& each = characters->each();
        std::string lines;
        for (size_t i = 0; i < each.size() && i < kListed; ++i)
            lines += (i ? "\n" : "") + file + ": " + each[i].what();
        // With 130 such characters, 100 lines are followed by "and 30 more such characters".
        if (each.size() > kListed)
            lines += "\n" + file + ": and " + std::to_string(each.size() - kListed) + " more such characters";
        return lines;
    }
    return inputPrefix(m, projectInput(m, file)) + file + ": " + e.what();
}

DecodedPicture InputSource::picture(const Manifest& m, const ProjectInput& input) const {
    return decodePicture(bytes(m, input));
}

std::vector<uint8_t> MemoryInputs::bytes(const Manifest& m, const ProjectInput& input) const {
    const auto found = files.find(input.file);
    if (found == files.end())
        throw ProjectError(inputPrefix(m, input) + input.file + " is not among the project's files");
    // A file of exactly the limit passes; the check comes before the copy is returned.
    if (found->second.size() > inputLimit(input.kind))
        throw ProjectError(inputPrefix(m, input) + input.file + ": " + tooLargeReason(input.kind));
    return found->second;
}

DecodedPicture MemoryInputs::picture(const Manifest& m, const ProjectInput& input) const {
    // Pixels given for a file win over its bytes, so `files` needs no entry for it.
    const auto found = pictures.find(input.file);
    return found != pictures.end() ? found->second : InputSource::picture(m, input);
}

}  // namespace intro::authoring
