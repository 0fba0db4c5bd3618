// Builds an image from a project: the built-in image, with every setting and
// input the manifest names put in, then checked as the player would read it.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "authoring/common/input_error.h"
#include "authoring/project/finding.h"
#include "authoring/project/inputs.h"
#include "authoring/project/manifest.h"
#include "authoring/song/note_list.h"
#include "image/intro_image.h"

namespace intro::authoring {

struct BuildResult {
    IntroImage image;
    // Lint findings of the script and the image's broken limits, naming the
    // file and the place: the image plays, but not as its author meant.
    std::vector<Finding> findings;
    // Remarks on inputs that were used with a change (a font's missing
    // characters, MIDI notes moved into range, a picture fitted to the
    // screen) and on colours the picture shares with the effects; not
    // findings. One line each: "file: place: note: text".
    std::vector<std::string> notes;
    // What the image uses of its limited parts (budget.h).
    std::string budget;
};

// Asks `inputs` for each input in turn. `manifestName` is put in front of
// findings about the manifest's own settings. Throws ProjectError.
BuildResult buildProject(const Manifest& manifest, const InputSource& inputs,
                         const std::string& manifestName);

// The manifest's song, from its file's bytes, as an image holds it; remarks
// go to `notes` ("file: note: ..."). Throws InputError.
NoteList convertSong(const Manifest& manifest, std::span<const uint8_t> bytes, std::vector<std::string>& notes);

// The kind of the manifest's song: as named, or by its file's extension.
// Throws InputError for an extension it does not know.
SongKind songKindOf(const Manifest& manifest);

}  // namespace intro::authoring
