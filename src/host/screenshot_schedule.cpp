#include "host/screenshot_schedule.h"

#include <algorithm>

namespace host {

uint64_t refreshIndexAt(uint64_t timeNs, const RefreshStart& refreshStart) {
    // The exact starts decide: the first start past timeNs lies in
    // (low, high], found by doubling, then halving.
    uint64_t low = 0, high = 1;
    while (refreshStart(high) <= timeNs) {
        low = high;
        high *= 2;
    }
    while (high - low > 1) {
        const uint64_t middle = low + (high - low) / 2;
        (refreshStart(middle) <= timeNs ? low : high) = middle;
    }
    return low;
}

ScreenshotSchedule::ScreenshotSchedule(std::vector<ScreenshotRequest> requests, const RefreshStart& refreshStart) {
    for (auto& r : requests) {
        const uint64_t k = refreshIndexAt(r.timeNs, refreshStart);
        due_.push_back({k, std::move(r)});
    }
    std::stable_sort(due_.begin(), due_.end(),
                     [](const Due& a, const Due& b) { return a.refreshIndex < b.refreshIndex; });
}

std::vector<ScreenshotSchedule::Due> ScreenshotSchedule::takeDue(uint64_t index) {
    std::vector<Due> out;
    while (next_ < due_.size() && due_[next_].refreshIndex <= index) out.push_back(due_[next_++]);
    return out;
}

std::vector<ScreenshotSchedule::Due> ScreenshotSchedule::takeRest() {
    return takeDue(UINT64_MAX);
}

}  // namespace host
