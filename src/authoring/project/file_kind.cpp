/*
 * Joins and splits file names purely as text, and tells a song's kind or a font sheet by the
 * extension.
 */
#include "authoring/project/file_kind.h"

#include <cctype>
#include <string>

namespace intro::authoring {

namespace {

// The extension with its dot, in lower case (".mid"); "" where there is none,
// as for a name that starts with its only dot (".png").
std::string lowerExtension(std::string_view file) {
    // Cut to the last part first, so a dot in a folder's name does not count: "music.d/tune" has
    // no extension.
    const std::string_view name = fileNameOf(file);
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || name == "..") return "";
    std::string e(name.substr(dot));
    // Without the inner cast, a byte above 127 could reach tolower as a negative value, which it
    // does not accept.
    for (char& c : e) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return e;
}

}  // namespace

std::string fileInFolder(std::string_view folder, std::string_view name) {
    if (folder.empty() || name.starts_with('/')) return std::string(name);
    std::string file(folder);
    // "music" and "music/" both give "music/tune.mid".
    if (!file.ends_with('/')) file += '/';
    return file += name;
}

std::string_view fileNameOf(std::string_view file) {
    const size_t slash = file.rfind('/');
    // The result points into the caller's text and must not outlive it.
    return slash == std::string_view::npos ? file : file.substr(slash + 1);
}

std::optional<SongKind> songKindByName(const Manifest& manifest) {
    if (manifest.songKind) return manifest.songKind;
    // Reached only when the manifest names no kind, and the song must then be set.
    const std::string ext = lowerExtension(*manifest.song);
    if (ext == ".mml") return SongKind::Mml;
    if (ext == ".mid" || ext == ".midi") return SongKind::Midi;
    if (ext == ".notes") return SongKind::Notes;
    return std::nullopt;
}

bool isFontSheet(std::string_view file) { return lowerExtension(file) == ".png"; }

}  // namespace intro::authoring
