// Unpacks an image into a project that builds the same bytes again:
// manifest.toml with every setting, picture.png (indexed, with the
// picture's palette), script.txt, the song as song.notes (exact) with
// song.mml beside it when MML can say the same, the custom fonts in use as
// PSF files. Bytes no manifest key reaches (working storage, changed
// constant tables, values no input form can say) go into [[patch]] entries,
// so the round trip holds for every image.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "image/intro_image.h"

namespace intro::authoring {

// One file of a project: its name in the project's folder, and its bytes.
struct ProjectFile {
    std::string name;
    std::vector<uint8_t> bytes;
};

struct ExtractedProject {
    std::vector<ProjectFile> files;  // manifest.toml first
    std::vector<std::string> notes;  // remarks for the author, one line each
};

// The files, checked to build the same image again. `folder` is where they
// are to go, as messages name it. Throws ProjectError.
ExtractedProject extractProject(const IntroImage& image, const std::string& folder);

// The manifest text for an image's settings (no inputs, no patches): what
// extract writes, and `new` starts from.
std::string settingsManifest(const IntroImage& image);

}  // namespace intro::authoring
