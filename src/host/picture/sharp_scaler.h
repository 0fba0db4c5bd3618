// The picture drawn on the CPU, for the window on hosts whose only renderer
// would be software OpenGL and for recordings: the same sharp scaling the
// window's GPU path does (a nearest blow-up
// to the next whole multiple, filtered down from there), done in one pass.
// Along an axis, an output pixel covers either one source pixel (a copy) or
// the edge between two (a blend by coverage); rows that repeat a source row
// are copied whole, rows that blend two source rows are blended at the
// source's width before they are widened, and only output rows whose source
// rows changed since the last frame drawn are drawn again.
#pragma once

#include <cstdint>
#include <vector>

#include "host/picture/picture_size.h"
#include "host/picture/row_changes.h"

namespace host {

class SharpScaler {
public:
    // For frames of `frame` pixels drawn into `picture` (its size is what counts).
    void prepare(Size frame, Size picture);

    // Draws 0xRRGGBB `source` (frame.width x frame.height) into `target`,
    // a picture-sized area of rows `pitch` bytes apart: every row when `all`
    // (or after prepare), else those that changed. Returns the output rows
    // drawn as [first, end).
    struct Rows {
        int first = 0;
        int end = 0;
    };
    Rows draw(const uint32_t* source, uint8_t* target, int pitch, bool all);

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
    void widen(const uint32_t* row, uint32_t* out) const;

    std::vector<uint32_t> line_, mixed_;
    RowChanges changed_;
};

}  // namespace host
