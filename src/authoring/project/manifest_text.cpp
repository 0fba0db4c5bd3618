/*
 * Parses a manifest held in memory once its size is checked, and turns either refusal into a
 * ProjectError that starts with the file's name.
 */
#include "authoring/project/manifest_text.h"

#include "authoring/common/input_error.h"

namespace intro::authoring {

std::string tooLargeReason(InputKind kind) {
    // Every limit is whole mebibytes.
    return "is larger than " + std::to_string(inputLimit(kind) >> 20) + " MiB, the most " +
           inputKindName(kind) + " may be";
}

Manifest manifestFromText(std::string_view text, const std::string& file, const std::string& directory) {
    // Checked before the text is copied for the parser; text of exactly the limit passes.
    if (text.size() > inputLimit(InputKind::Manifest))
        throw ProjectError(file + ": " + tooLargeReason(InputKind::Manifest));
    Manifest m;
    try {
        m = parseManifest(std::string(text), directory);
    } catch (const InputError& e) {
        throw ProjectError(file + ": " + e.what());
    }
    // parseManifest is given only the directory, so the name is filled in here.
    m.file = file;
    return m;
}

}  // namespace intro::authoring
