/*
 * Fills the back buffer in steps through each drawn refresh, then swaps it to the front.
 */
#include "pc/raster.h"

namespace pc {

void Raster::beginRefresh(uint64_t index, bool draw) {
    refresh_ = index;
    drawing_ = draw;
    next_ = 0;
}

void Raster::drawUntil(const Vga& vga, int end) {
    if (!drawing_ || end <= next_) return;
    scan_.draw(vga, frames_[1 - front_], refresh_, next_, end);
    next_ = end;
}

void Raster::complete(const Vga& vga) {
    if (!drawing_) return;
    drawUntil(vga, ScanOut::kLines);
    // Swapped only after the last line, so latest() never returns a half-drawn picture.
    front_ = 1 - front_;
    drawing_ = false;
}

void Raster::showNow(const Vga& vga, uint64_t refresh) {
    // A separate scanner leaves scan_'s colour tracking for the back picture undisturbed.
    ScanOut scan;
    scan.draw(vga, frames_[front_], refresh, 0, ScanOut::kLines);
}

}  // namespace pc
