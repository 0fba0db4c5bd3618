// What `introbuild html` puts into the player's page besides the player:
// the title, the description, the page's settings and the poster, made
// without compression, so that the studio (which compresses in the browser)
// fills the page from the same parts.
#pragma once

#include <cstdint>
#include <string>

#include "image/intro_image.h"

namespace host::web {

struct PageSettings {
    std::string title;        // the page's title
    std::string imageName;    // how errors name the image
    bool openFiles = false;   // the page also plays image files dropped on it or chosen
    std::string description;  // for link previews; empty: one made from the title
};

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

struct PageParts {
    std::string title;   // HTML-escaped, for @INTRO_TITLE@
    std::string meta;    // the description's <meta> elements, for @INTRO_META@
    std::string config;  // JSON, for @INTRO_CONFIG@
    PagePoster poster;   // packed with gzip and base64 for @INTRO_POSTER@
};
PageParts pageParts(const intro::IntroImage& image, const PageSettings& settings);

}  // namespace host::web
