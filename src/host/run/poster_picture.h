// The picture that stands for an intro where one still is shown: the page's
// poster before the first click, a video's cover. It is the first complete
// picture after the opening, found by playing the image headless with no key
// and watching the pictures, not by asking the engine where its opening ends:
//
// the first mode 13h picture in which every row outside one band's height
// shows the image's picture (its colour numbers, and its palette on every
// entry that no cycling slot of the image moves), and in which each row that
// does not (the scrolling band's rows) has changed since the picture before.
// An opening that is still under way leaves its rows as they were (black, or
// the wrong colours of a fade), so its last steps do not pass for the end.
//
// The search plays at most kPosterSearchNs of emulated time. When nothing
// passes (a script that changes the palette at once, a band whose text stands
// still, an opening through the closing fade), the poster is the first
// picture whose rows outside one band match, else the last mode 13h picture
// of the search, else the last picture shown.
#pragma once

#include <cstdint>

#include "host/run/session.h"
#include "host/run/text_screen.h"
#include "image/intro_image.h"

namespace host {

inline constexpr uint64_t kPosterSearchNs = 30'000'000'000;

enum class PosterFound {
    AfterOpening,  // the picture described above
    BandStill,     // the rows outside one band match, the band did not move
    LastPicture,   // nothing matched: the last picture of the search
};

struct PosterPicture {
    Picture picture;
    PosterFound found = PosterFound::LastPicture;
};

PosterPicture posterPicture(const intro::IntroImage& image,
                            const DosScreen& screen = defaultDosScreen());

}  // namespace host
