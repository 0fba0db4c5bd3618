// A picture as palette indices: what indexed PNG screenshots and GIF frames
// are made of. The display
// shows at most 256 colours at once (the DAC), so a picture's indexed form is
// exact; one drawn across a palette change can show more, and then the
// colours past the 256th take the nearest of those.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "pc/frame.h"

namespace host {

struct IndexedPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;        // row-major indices
    std::array<uint32_t, 256> palette;  // 0xRRGGBB
    int colours = 0;                    // entries in use
    bool exact = false;                 // every pixel is palette[index]
};

// The frame as indices into a palette: its own indexed form where that is
// exact (a graphics picture: the DAC's 256 colours, some of them alike),
// else its colours in the order they first appear.
void indexFrame(const pc::Frame& frame, IndexedPicture& out);

// Taps that keep a scaled picture in its palette: output pixel i shows source
// pixel taps[i]. Larger: the sharp scaler's taps with each blend rounded to
// the source pixel that covers more of the output pixel; smaller: the pixel
// at each output pixel's left edge.
std::vector<int> nearestTaps(int sourceLength, int outputLength);

}  // namespace host
