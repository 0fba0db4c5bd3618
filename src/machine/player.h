// The player: its image and the machine it runs on. Every operation of the
// system takes this context.
#pragma once

#include "image/intro_image.h"
#include "pc/seam.h"

namespace intro {

// The segment through which the player addresses its own data (DataArea and
// FontBank, which share one 64 KB segment). A glyph-table address in this
// segment points into the image; any other segment points into the machine's
// memory (the ROM fonts).
inline constexpr uint16_t kDataSegment = 0x1000;

// The most script bytes one fetch of a character may read: two passes of the
// 7,000-byte script. A script that keeps its limits reads less than one pass.
inline constexpr unsigned kScriptReadsPerFetch = 2 * 7000;

struct Player {
    IntroImage& image;
    pc::Seam& pc;
    // One frame of the main loop. The driver sets it; the closing fade runs it
    // between its steps.
    void (*runFrame)(Player&) = nullptr;
    // The script reader's guard against a script that never yields a
    // character: how many more bytes the fetch under way may read, and
    // whether it has run out.
    unsigned scriptReadsLeft = kScriptReadsPerFetch;
    bool scriptReadsSpent = false;
};

}  // namespace intro
