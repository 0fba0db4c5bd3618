// The inputs a manifest names, and where the build gets their bytes: from
// files on a disk (cli/input_files.h), from a page's memory, or from a
// project being extracted. The build asks for each in turn, so an input
// that cannot be had stops it where it is named.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "authoring/common/input_error.h"
#include "authoring/common/input_kind.h"
#include "authoring/picture/import.h"
#include "authoring/project/manifest.h"

namespace intro::authoring {

struct ProjectInput {
    std::string key;    // "script", "picture.file", "song.mml", "fonts.slot3"
    std::string place;  // where the key stands: "line 3, column 1"
    std::string file;   // as the manifest's fields hold it (manifest.h)
    InputKind kind;
};

// Every file the manifest names, in the order of the keys above.
std::vector<ProjectInput> projectInputs(const Manifest& manifest);

// The input that names `file`; throws std::logic_error for a file the
// manifest does not name.
ProjectInput projectInput(const Manifest& manifest, const std::string& file);

// What a message about an input starts with:
// "manifest.toml: line 3, column 1: script: ".
std::string inputPrefix(const Manifest& manifest, const ProjectInput& input);

// The lines of an error in the bytes of one of the manifest's inputs: the
// key's place and the file, then the place in the file and the reason; a
// script's own line and column alone say where to edit it, and each of its
// characters with no place in code page 437 gets a line.
std::string inputErrorLines(const Manifest& manifest, const std::string& file, const InputError& error);

class InputSource {
public:
    virtual ~InputSource() = default;
    // The input's bytes. Throws ProjectError, starting with inputPrefix,
    // for one it cannot give.
    virtual std::vector<uint8_t> bytes(const Manifest& manifest, const ProjectInput& input) const = 0;
    // A picture's contents; by default its bytes, decoded. Throws
    // ProjectError as bytes() does, or InputError for bytes that are no
    // picture (the caller names the file).
    virtual DecodedPicture picture(const Manifest& manifest, const ProjectInput& input) const;
};

// Inputs held in memory, keyed by their file as the manifest's fields hold
// it. A picture may be given decoded, as pixels, in place of its bytes.
struct MemoryInputs : InputSource {
    std::map<std::string, std::vector<uint8_t>> files;
    std::map<std::string, DecodedPicture> pictures;

    std::vector<uint8_t> bytes(const Manifest& manifest, const ProjectInput& input) const override;
    DecodedPicture picture(const Manifest& manifest, const ProjectInput& input) const override;
};

}  // namespace intro::authoring
