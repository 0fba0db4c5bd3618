// Input files told by their names, as text: the project core reads no file
// system, so a name is only a string, joined and taken apart as POSIX paths
// are ("music/tune.mid").
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "authoring/project/manifest.h"

namespace intro::authoring {

// `name` in `folder`: "folder/name", the name alone when the folder is empty
// or the name starts at the root.
std::string fileInFolder(std::string_view folder, std::string_view name);

// The last part of a name ("tune.mid" of "music/tune.mid").
std::string_view fileNameOf(std::string_view file);

// The song's kind: as the manifest names it (song.mml, song.midi,
// song.notes), else by its file's extension, whatever its case ("Tune.MID"
// is a MIDI file); none for an extension no song has.
std::optional<SongKind> songKindByName(const Manifest& manifest);

// A font is a PNG sheet of glyphs, or else a PSF file.
bool isFontSheet(std::string_view file);

}  // namespace intro::authoring
