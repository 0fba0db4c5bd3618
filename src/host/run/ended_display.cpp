#include "host/run/ended_display.h"

namespace host {

// The next picture is the refresh under way's, if its visible lines are still
// to end, or else the next refresh's.
EndedDisplay::EndedDisplay(const pc::PcModel& model)
    : model_(model),
      endRefresh_(model.refreshIndex()),
      firstNs_(model.nextPictureNs()),
      firstRefresh_(endRefresh_ +
                    (firstNs_ == model.scanLineStartNs(pc::kFirstVisibleLine + pc::kVisibleLines)
                         ? 0
                         : 1)),
      refreshLength_(pc::later({}, pc::scanLineLength(model.vga().mode()), pc::kLinesPerRefresh)) {}

uint64_t EndedDisplay::pictureNs(uint64_t k) const {
    return pc::later({firstNs_, 0}, refreshLength_, k).ns;
}

uint64_t EndedDisplay::picturesBy(uint64_t timeNs) const {
    if (timeNs < firstNs_) return 0;
    // Divided by a whole nanosecond more than a refresh lasts, the estimate
    // is never past the count, and short of it by a picture or so an hour.
    uint64_t k = (timeNs - firstNs_) / (refreshLength_.ns + 1);
    while (pictureNs(k + 1) <= timeNs) ++k;
    return k + 1;
}

uint64_t EndedDisplay::refreshShownAt(uint64_t timeNs) const {
    const uint64_t shown = picturesBy(timeNs);
    return shown == 0 ? endRefresh_ : refresh(shown - 1);
}

void EndedDisplay::render(uint64_t index, pc::Frame& out) const { model_.vga().render(out, index); }

}  // namespace host
