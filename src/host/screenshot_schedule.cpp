#include "host/screenshot_schedule.h"

#include <algorithm>
#include <cmath>

namespace host {

uint64_t refreshIndexAt(uint64_t timeNs, const RefreshStart& refreshStart, double periodNs) {
    auto k = static_cast<uint64_t>(std::floor(static_cast<double>(timeNs) / periodNs));
    // The estimate is off by at most one either way; the exact starts decide.
    while (k > 0 && refreshStart(k) > timeNs) --k;
    while (refreshStart(k + 1) <= timeNs) ++k;
    return k;
}

ScreenshotSchedule::ScreenshotSchedule(std::vector<ScreenshotRequest> requests,
                                       const RefreshStart& refreshStart, double periodNs) {
    for (auto& r : requests) {
        const uint64_t k = refreshIndexAt(r.timeNs, refreshStart, periodNs);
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
