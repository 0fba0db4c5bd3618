/*
 * Hands out screenshot requests in time order, each once. next_ marks the first request not yet
 * taken; the two take methods move it forward, while anyBefore only looks.
 */
#include "host/screenshot_schedule.h"

#include <algorithm>

namespace host {

ScreenshotSchedule::ScreenshotSchedule(std::vector<ScreenshotRequest> requests)
    : requests_(std::move(requests)) {
    // Stable, so requests for the same instant keep the order they were given in.
    std::stable_sort(requests_.begin(), requests_.end(),
                     [](const ScreenshotRequest& a, const ScreenshotRequest& b) {
                         return a.timeNs < b.timeNs;
                     });
}

// The bound is exclusive: with requests at 1 s and 2 s, takeBefore at 2 s returns only the first.
std::vector<ScreenshotRequest> ScreenshotSchedule::takeBefore(uint64_t timeNs) {
    std::vector<ScreenshotRequest> out;
    while (next_ < requests_.size() && requests_[next_].timeNs < timeNs)
        out.push_back(requests_[next_++]);
    return out;
}

std::vector<ScreenshotRequest> ScreenshotSchedule::takeRest() {
    std::vector<ScreenshotRequest> out(requests_.begin() + static_cast<std::ptrdiff_t>(next_),
                                       requests_.end());
    next_ = requests_.size();
    return out;
}

bool ScreenshotSchedule::anyBefore(uint64_t timeNs) const {
    return next_ < requests_.size() && requests_[next_].timeNs < timeNs;
}

}  // namespace host
