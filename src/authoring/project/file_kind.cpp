#include "authoring/project/file_kind.h"

#include <cctype>
#include <string>

namespace intro::authoring {

namespace {

// The extension with its dot, in lower case (".mid"); "" where there is none.
std::string lowerExtension(const std::filesystem::path& path) {
    std::string e = path.extension().string();
    for (char& c : e) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return e;
}

}  // namespace

std::optional<SongKind> songKindByName(const Manifest& manifest) {
    if (manifest.songKind) return manifest.songKind;
    const std::string ext = lowerExtension(*manifest.song);
    if (ext == ".mml") return SongKind::Mml;
    if (ext == ".mid" || ext == ".midi") return SongKind::Midi;
    if (ext == ".notes") return SongKind::Notes;
    return std::nullopt;
}

bool isFontSheet(const std::filesystem::path& file) { return lowerExtension(file) == ".png"; }

}  // namespace intro::authoring
