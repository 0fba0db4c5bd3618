// Which frame each screenshot shows: the display at time T shows the picture
// of the last refresh whose scan-out began at or before T, so a screenshot at
// T is the frame of refresh k where start(k) <= T < start(k + 1), start being
// the moment the refresh's picture begins (refresh 0 for a T before the first).
// Only the frames of those refreshes are ever rendered.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "host/options.h"

namespace host {

using RefreshStart = std::function<uint64_t(uint64_t index)>;

// The refresh in which timeNs falls, for refreshes that start at
// refreshStart(k) (strictly increasing): the last that has started by then,
// or refresh 0 for a time before the first.
uint64_t refreshIndexAt(uint64_t timeNs, const RefreshStart& refreshStart);

class ScreenshotSchedule {
public:
    ScreenshotSchedule(std::vector<ScreenshotRequest> requests, const RefreshStart& refreshStart);

    struct Due {
        uint64_t refreshIndex;
        ScreenshotRequest request;
    };
    // The screenshots whose refresh has come by refresh `index` (those of
    // earlier refreshes that were never announced included), in time order.
    std::vector<Due> takeDue(uint64_t index);
    // Those whose refresh never came.
    std::vector<Due> takeRest();
    bool empty() const { return next_ == due_.size(); }

private:
    std::vector<Due> due_;  // by refresh index
    size_t next_ = 0;
};

}  // namespace host
