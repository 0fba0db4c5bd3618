#include "authoring/project/inputs.h"

#include <system_error>

#include "authoring/common/input_error.h"
#include "authoring/project/file_kind.h"
#include "authoring/script/text.h"
#include "host/files/input_file.h"

namespace intro::authoring {

namespace {

namespace fs = std::filesystem;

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
    return *keys.begin();
}

// "manifest.toml: line 3, column 1: script: "
std::string prefix(const Manifest& m, const ProjectInput& input) {
    std::string text = m.file.empty() ? std::string() : m.file.string() + ": ";
    if (!input.place.empty()) text += input.place + ": ";
    return text + input.key + ": ";
}

const ProjectInput& inputFor(const std::vector<ProjectInput>& inputs, const fs::path& file) {
    for (const ProjectInput& input : inputs)
        if (input.path == file) return input;
    throw std::logic_error(file.string() + " is not a file the manifest names");
}

// Why a path cannot be resolved, in the author's words.
std::string unresolved(const std::error_code& ec) {
    if (ec == std::errc::no_such_file_or_directory) return "no such file";
    if (ec == std::errc::too_many_symbolic_link_levels)
        return "a loop of symbolic links";
    if (ec == std::errc::not_a_directory) return "no such file (a part of the path is not a folder)";
    return "cannot be found (" + ec.message() + ")";
}

}  // namespace

std::vector<ProjectInput> projectInputs(const Manifest& m) {
    std::vector<ProjectInput> inputs;
    const auto add = [&](const std::string& key, const fs::path& path, InputKind kind) {
        const auto place = m.places.find(key);
        inputs.push_back({key, place == m.places.end() ? "" : place->second, path, kind});
    };
    if (m.script) add("script", *m.script, InputKind::Script);
    if (m.picture)
        add(givenKey(m, {"picture.file", "picture"}), m.picture->file, InputKind::Picture);
    if (m.song)
        add(givenKey(m, {"song.file", "song.mml", "song.midi", "song.notes"}), *m.song,
            songKind(m));
    for (const auto& [slot, file] : m.fonts)
        add("fonts.slot" + std::to_string(slot), file,
            isFontSheet(file) ? InputKind::FontSheet : InputKind::PsfFont);
    return inputs;
}

void confineProjectInputs(const Manifest& m) {
    std::error_code ec;
    const fs::path root = fs::canonical(m.directory.empty() ? fs::path(".") : m.directory, ec);
    if (ec)
        throw ProjectError(m.directory.string() + ": the project's folder cannot be found (" +
                           ec.message() + ")");
    for (const ProjectInput& input : projectInputs(m)) {
        // A file that cannot be resolved is said as what it is: it cannot be
        // read either, wherever it lies.
        const fs::path real = fs::canonical(input.path, ec);
        if (ec) throw ProjectError(prefix(m, input) + input.path.string() + ": " + unresolved(ec));
        const fs::path inside = real.lexically_relative(root);
        if (!inside.empty() && *inside.begin() != "..") continue;
        throw ProjectError(prefix(m, input) + real.string() +
                           " lies outside the project's folder " + root.string() +
                           " (--allow-outside allows it)");
    }
}

std::vector<uint8_t> readProjectInput(const Manifest& m, const fs::path& file) {
    const std::vector<ProjectInput> inputs = projectInputs(m);
    const ProjectInput& input = inputFor(inputs, file);
    // A key given as "" names the project's folder itself.
    if (file == m.directory / "") throw ProjectError(prefix(m, input) + "the file name is empty");
    try {
        return host::readInputFile(file, inputLimit(input.kind), inputKindName(input.kind));
    } catch (const host::InputFileError& e) {
        throw ProjectError(prefix(m, input) + e.what());
    }
}

std::string inputErrorLines(const Manifest& m, const fs::path& file, const InputError& e) {
    if (m.script && file == *m.script) {
        const auto* characters = dynamic_cast<const UnwritableCharacters*>(&e);
        if (!characters) return file.string() + ": " + e.what();
        // Every one at once, up to a screenful of them.
        constexpr size_t kListed = 100;
        const std::vector<InputError>& each = characters->each();
        std::string lines;
        for (size_t i = 0; i < each.size() && i < kListed; ++i)
            lines += (i ? "\n" : "") + file.string() + ": " + each[i].what();
        if (each.size() > kListed)
            lines += "\n" + file.string() + ": and " + std::to_string(each.size() - kListed) +
                     " more such characters";
        return lines;
    }
    const std::vector<ProjectInput> inputs = projectInputs(m);
    return prefix(m, inputFor(inputs, file)) + file.string() + ": " + e.what();
}

std::vector<host::NamedFile> namedInputs(const Manifest& m) {
    std::vector<host::NamedFile> files;
    if (!m.file.empty()) files.push_back({"the manifest", m.file});
    for (const ProjectInput& input : projectInputs(m)) files.push_back({input.key, input.path});
    return files;
}

}  // namespace intro::authoring
