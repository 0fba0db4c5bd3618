// What kind an input file is, told by its name: by its extension, whatever
// its case ("Tune.MID" is a MIDI file).
#pragma once

#include <filesystem>
#include <optional>

#include "authoring/project/manifest.h"

namespace intro::authoring {

// The song's kind: as the manifest names it (song.mml, song.midi,
// song.notes), else by its file's extension; none for an extension no song
// has.
std::optional<SongKind> songKindByName(const Manifest& manifest);

// A font is a PNG sheet of glyphs, or else a PSF file.
bool isFontSheet(const std::filesystem::path& file);

}  // namespace intro::authoring
