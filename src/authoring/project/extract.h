// Unpacks an image into a project that builds the same bytes again:
// manifest.toml with every setting, picture.png (indexed, with the
// picture's palette), script.txt, the song as song.notes (exact) with
// song.mml beside it when MML can say the same, the custom fonts in use as
// PSF files. Bytes no manifest key reaches (working storage, changed
// constant tables, values no input form can say) go into [[patch]] entries,
// so the round trip holds for every image.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "host/files/output_checks.h"
#include "image/intro_image.h"

namespace intro::authoring {

struct ExtractResult {
    std::vector<std::filesystem::path> written;
    std::vector<std::string> notes;  // remarks for the author, one line each
};

// Writes into `dir` (created if missing), all the files or none. Refuses,
// before writing anything, to replace a file that is there unless `replace`
// is set, and any file that is a directory, not a regular file, or one of
// `inputs`. Throws ProjectError.
ExtractResult extractProject(const IntroImage& image, const std::filesystem::path& dir,
                             bool replace, const std::vector<host::NamedFile>& inputs = {});

// The manifest text for an image's settings (no inputs, no patches): what
// extract writes, and `new` starts from.
std::string settingsManifest(const IntroImage& image);

// A TOML basic string of the text, quotes included.
std::string tomlString(const std::string& text);

}  // namespace intro::authoring
