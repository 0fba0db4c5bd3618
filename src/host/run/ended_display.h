// The display once the program has ended: nothing changes video memory or
// the VGA's registers any more, and the VGA goes on scanning out what was
// left, refresh after refresh, as a PC that has left the program does. The
// number of each refresh drives the blinking (pc::ScanOut), so the cursor
// and blinking characters go on blinking as they did during the run.
//
// The pictures after the end follow from the model as the program left it:
// picture k (from 0) is the k-th complete after the end, every one a whole
// refresh after the one before, in the line length of the mode left set.
#pragma once

#include <cstdint>

#include "pc/frame.h"
#include "pc/pc_model.h"
#include "pc/timeline.h"

namespace host {

class EndedDisplay {
   public:
    // `model` as the program left it; it is read again for each picture.
    explicit EndedDisplay(const pc::PcModel& model);

    // When picture k after the end is complete, and the number of its refresh.
    uint64_t pictureNs(uint64_t k) const;
    uint64_t refresh(uint64_t k) const { return firstRefresh_ + k; }
    // How many pictures after the end are complete by timeNs.
    uint64_t picturesBy(uint64_t timeNs) const;
    // The refresh whose picture shows at timeNs: the latest complete by then,
    // or, before the first, the refresh under way at the end (the display as
    // the program left it, drawn whole).
    uint64_t refreshShownAt(uint64_t timeNs) const;

    // The display as refresh `index` shows it.
    void render(uint64_t index, pc::Frame& out) const;

   private:
    const pc::PcModel& model_;
    uint64_t endRefresh_;
    uint64_t firstNs_;
    uint64_t firstRefresh_;
    pc::ExactTime refreshLength_;
};

}  // namespace host
