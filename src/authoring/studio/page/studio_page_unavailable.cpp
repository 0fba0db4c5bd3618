// introbuild built without the studio's page (no emscripten, or no node
// modules for its bundler).
#include "authoring/cli/studio_page.h"

namespace intro::authoring {

std::string_view packedStudioPage() { return {}; }

}  // namespace intro::authoring
