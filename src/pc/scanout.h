// Scan-out: the visible lines of a picture as the VGA's state shows them at
// the moment they are drawn. The model draws each line from the state at the
// moment the beam starts it; this class knows nothing of time.
//
// Mode 13h: 320 x 200 through the DAC (6-bit level v shows as (v << 2) |
// (v >> 4)); pixel row y is shown on visible lines 2y and 2y + 1, and the
// picture takes it as the first of them shows it. Text mode: 720 x 400, 9-dot
// cells from plane 2's glyphs, the ninth dot repeating the eighth for C0h-DFh,
// the attribute colours through the attribute controller and the DAC, bit 7
// blinking, the cursor shown. Blinking characters show for 16 refreshes and
// hide for 16; the cursor blinks on the same rhythm. A set screen-off bit
// shows black; a clear palette address source the overscan colour.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "pc/frame.h"
#include "pc/vga.h"

namespace pc {

class ScanOut {
   public:
    static constexpr int kLines = 400;

    // Draws visible lines [first, end) (of 0-399) of `picture`, the picture
    // of refresh `refresh`, from the state of `vga` now. Line 0 begins a
    // picture in the format of the mode the VGA is in; lines drawn while it is
    // in the other mode are fitted to that format (and the indexed form is
    // then inexact).
    void draw(const Vga& vga, Frame& picture, uint64_t refresh, int first, int end);

   private:
    void begin(const Vga& vga, Frame& picture);
    void takeColours(const Vga& vga, Frame& picture, bool firstLine);
    void graphicsRows(const Vga& vga, Frame& picture, int first, int end);
    void textLine(const Vga& vga, uint64_t refresh, int line, uint32_t* out) const;
    void takeCells(const Vga& vga, Frame& picture, int row, bool firstLine);

    // The colours shown now, for the state of colour generation `generation_`.
    static constexpr uint64_t kNoGeneration = ~uint64_t{0};
    uint64_t generation_ = kNoGeneration;
    std::array<uint32_t, 256> graphicsColours_{};
    std::array<uint32_t, 16> textColours_{};
    // The generation the picture's colours were last compared against.
    uint64_t pictureGeneration_ = kNoGeneration;
    std::vector<uint32_t> line_;  // one text line, when fitted to mode 13h
};

}  // namespace pc
