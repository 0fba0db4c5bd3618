// A project's files on the disk, read as the tools read every input: each
// confined to the project's folder (links resolved) unless the user allows
// otherwise, and none read past what its kind can sensibly hold, so that a
// project received from someone else can neither pull in /etc/passwd nor
// feed /dev/zero to a reader. Errors are one line with the manifest's name,
// the key's line and column, the key and the reason.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "authoring/project/inputs.h"
#include "authoring/project/manifest.h"
#include "host/files/output_checks.h"

namespace intro::authoring {

// Reads and parses a manifest file, and refuses inputs that lie outside its
// directory unless `allowOutside`; throws ProjectError.
Manifest readManifestFile(const std::filesystem::path& file, bool allowOutside = false);

// Refuses an input whose path, links resolved, lies outside the manifest's
// directory. Throws ProjectError.
void confineProjectInputs(const Manifest& manifest);

// The bytes of `file`, one of the manifest's inputs, within its kind's
// limit. Throws ProjectError.
std::vector<uint8_t> readProjectInput(const Manifest& manifest, const std::string& file);

// The manifest's file and every input, for the checks of output paths.
std::vector<host::NamedFile> namedInputs(const Manifest& manifest);

// The inputs as files, each read when the build asks for it.
struct InputFiles : InputSource {
    std::vector<uint8_t> bytes(const Manifest& manifest, const ProjectInput& input) const override;
};

}  // namespace intro::authoring
