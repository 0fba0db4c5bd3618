// `introbuild html`: the web player and an image in one HTML file, which
// plays the intro in a browser from a web server or from disk, with no
// request for anything else.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "host/files/atomic_output.h"
#include "host/web/page_parts.h"
#include "image/intro_image.h"

namespace host::web {

// Whether this program carries the web player (the build had emscripten).
bool pagePlayerBuiltIn();

// The page for `image` (the image compressed with gzip, as base64).
// Requires pagePlayerBuiltIn().
std::string makePage(const intro::IntroImage& image, const PageSettings& settings);

// Writes makePage(...) to `path` atomically; throws OutputError.
void writePage(const intro::IntroImage& image, const PageSettings& settings,
               const std::filesystem::path& path);

// The player's page with the image, title and settings still to fill in;
// empty when the player is not built in. Made at build time.
std::string_view pageTemplate();

// Parts of makePage, for its tests.
std::string base64(std::string_view bytes);
std::string gzip(std::string_view bytes);

}  // namespace host::web
