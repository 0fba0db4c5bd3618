// The studio's page, which `introbuild studio` writes: made at build time by
// src/authoring/studio/page/assemble_studio.mjs and carried gzip-packed.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace intro::authoring {

// The packed page; empty when this introbuild was built without it.
std::string_view packedStudioPage();

// The page itself. Requires packedStudioPage() not empty.
std::vector<uint8_t> studioPage();

}  // namespace intro::authoring
