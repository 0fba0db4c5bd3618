// The picture drawn on the CPU, for hosts whose only renderer would be
// software OpenGL: the same sharp scaling the GPU path does (a nearest blow-up
// to the next whole multiple, filtered down from there), done in one pass.
// Along an axis, an output pixel covers either one source pixel (a copy) or
// the edge between two (a blend by coverage); rows that repeat a source row
// are copied whole, so a whole-number scale costs little more than memcpy.
#pragma once

#include <cstdint>
#include <vector>

#include "host/window/display_geometry.h"

namespace host::window {

class SharpScaler {
public:
    // For frames of `frame` pixels drawn into `picture` (its size is what counts).
    void prepare(Size frame, Size picture);

    // Draws 0xRRGGBB `source` (frame.width x frame.height) into `target`,
    // a picture-sized area of rows `pitch` bytes apart.
    void draw(const uint32_t* source, uint8_t* target, int pitch);

    // The taps of one axis: output pixel i is source[first] blended toward
    // source[first + 1] by weight / 256 (0: a plain copy).
    struct Tap {
        int first = 0;
        uint32_t weight = 0;
    };
    static std::vector<Tap> taps(int sourceLength, int outputLength);

private:
    Size frame_, picture_;
    std::vector<Tap> columns_, rows_;
    std::vector<uint32_t> lineA_, lineB_;
};

}  // namespace host::window
