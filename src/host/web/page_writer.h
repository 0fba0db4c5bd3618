// `introbuild html`: the web player and an image in one HTML file, which
// plays the intro in a browser from a web server or from disk, with no
// request for anything else.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "host/files/atomic_output.h"
#include "image/intro_image.h"

namespace host::web {

struct PageSettings {
    std::string title;        // the page's title
    std::string imageName;    // how errors name the image
    bool openFiles = false;   // the page also plays image files dropped on it or chosen
    std::string description;  // for link previews; empty: one made from the title
};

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

// The poster the page shows before the first gesture: the picture of
// host/run/poster_picture.h, as colours and one index a pixel. A mode 13h
// poster's indices are XORed with the image's own picture (which the page
// holds anyway), so that where they agree they pack to next to nothing.
struct PagePoster {
    int width = 0;
    int height = 0;
    uint64_t timeNs = 0;       // when it is complete in the run
    bool overPicture = false;  // the indices are XORed with the image's picture
    std::string data;          // 256 RGB triples, then width x height indices
};
PagePoster pagePoster(const intro::IntroImage& image);

// Parts of makePage, for its tests.
std::string base64(std::string_view bytes);
std::string gzip(std::string_view bytes);

}  // namespace host::web
