// The files a manifest names, read as the tools read every input: each
// confined to the project's folder (links resolved) unless the user allows
// otherwise, and none read past what its kind can sensibly hold, so that a
// project received from someone else can neither pull in /etc/passwd nor
// feed /dev/zero to a reader. Errors are one line with the manifest's name,
// the key's line and column, the key and the reason.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "authoring/common/input_error.h"
#include "authoring/common/input_kind.h"
#include "authoring/project/manifest.h"
#include "host/files/output_checks.h"

namespace intro::authoring {

struct ProjectInput {
    std::string key;    // "script", "picture.file", "song.mml", "fonts.slot3"
    std::string place;  // where the key stands: "line 3, column 1"
    std::filesystem::path path;
    InputKind kind;
};

// Every file the manifest names, in the order of the keys above.
std::vector<ProjectInput> projectInputs(const Manifest& manifest);

// Refuses an input whose path, links resolved, lies outside the manifest's
// directory. Throws ProjectError.
void confineProjectInputs(const Manifest& manifest);

// The bytes of `file`, one of the manifest's inputs, within its kind's
// limit. Throws ProjectError.
std::vector<uint8_t> readProjectInput(const Manifest& manifest, const std::filesystem::path& file);

// The lines of an error in the bytes of one of the manifest's inputs: the
// key's place and the file, then the place in the file and the reason; a
// script's own line and column alone say where to edit it, and each of its
// characters with no place in code page 437 gets a line.
std::string inputErrorLines(const Manifest& manifest, const std::filesystem::path& file,
                            const InputError& error);

// The manifest's file and every input, for the checks of output paths.
std::vector<host::NamedFile> namedInputs(const Manifest& manifest);

}  // namespace intro::authoring
