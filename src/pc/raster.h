// The pictures the display shows, drawn line by line from the VGA's state as
// the beam starts each line. The model draws the lines whose start has passed
// before any change that could alter what they show, and the rest at the end
// of the visible lines, so each line shows the state of its own start while
// the drawing costs no more than one pass over the picture. Two buffers: the
// latest complete picture stands while the next is drawn.
#pragma once

#include <cstdint>

#include "pc/frame.h"
#include "pc/scanout.h"
#include "pc/vga.h"

namespace pc {

class Raster {
   public:
    // Refresh `index` begins: its picture is drawn only when `draw`.
    void beginRefresh(uint64_t index, bool draw);
    bool drawing() const { return drawing_; }
    // The first visible line (0-399) not drawn yet.
    int nextLine() const { return next_; }
    // Draws the visible lines from nextLine() to `end` from the state now.
    void drawUntil(const Vga& vga, int end);
    // The visible lines are over: the rest are drawn and the picture becomes
    // the latest complete one.
    void complete(const Vga& vga);
    // The picture that stands before the first refresh's is complete: the
    // display as it is now, drawn whole.
    void showNow(const Vga& vga, uint64_t refresh);

    const Frame& latest() const { return frames_[front_]; }

   private:
    Frame frames_[2];
    int front_ = 0;
    bool drawing_ = false;
    int next_ = 0;
    uint64_t refresh_ = 0;
    ScanOut scan_;
};

}  // namespace pc
