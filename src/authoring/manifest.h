// The manifest of an intro project: a TOML file that names the author's
// files. So far it knows the inputs the converters exist for:
//
//   script = "script.txt"          # UTF-8 text
//   [song]
//   file = "tune.mml"              # .mml, .mid/.midi, or .notes (a note list)
//   track = 0                      # MIDI: 0 all tracks, n the n-th track
//   percussion = false             # MIDI: include channel 10
//   [fonts]
//   slot3 = "font.psf"             # .psf or .png, slots 3 to 6
//
// Paths are relative to the manifest's directory. A key it does not know is
// an error, with the known key it is closest to.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace intro::authoring {

struct Manifest {
    std::filesystem::path directory;
    std::optional<std::filesystem::path> script;
    std::optional<std::filesystem::path> song;
    unsigned midiTrack = 0;
    bool midiPercussion = false;
    std::map<unsigned, std::filesystem::path> fonts;  // slot 3 to 6
};

// Throws InputError with the line and column of what it cannot use.
Manifest parseManifest(const std::string& text, const std::filesystem::path& directory);

// The known key closest to an unknown one, if one is close enough to be
// what was meant.
std::optional<std::string> closestKey(const std::string& key, const std::initializer_list<const char*>& known);

}  // namespace intro::authoring
