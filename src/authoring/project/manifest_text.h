// A manifest from its text, however the text was had: what every front end
// does with it, so that each names the file and refuses it alike.
#pragma once

#include <string>
#include <string_view>

#include "authoring/common/input_kind.h"
#include "authoring/project/manifest.h"

namespace intro::authoring {

// The manifest in `text`, the file `file` in `directory` ("" for none).
// Throws ProjectError, naming the file, for text past a manifest's limit or
// one parseManifest cannot use.
Manifest manifestFromText(std::string_view text, const std::string& file, const std::string& directory);

// The reason a file past its kind's limit is refused, as the file reader
// says it: "is larger than 1 MiB, the most a manifest may be".
std::string tooLargeReason(InputKind kind);

}  // namespace intro::authoring
