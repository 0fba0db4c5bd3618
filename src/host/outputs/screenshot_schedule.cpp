/*
 * Hands out screenshot requests by time, each once: order_ holds their indices sorted, and next_,
 * which only moves forward, marks the first not yet taken.
 */
#include "host/outputs/screenshot_schedule.h"

#include <algorithm>

namespace host {

ScreenshotSchedule::ScreenshotSchedule(const std::vector<ScreenshotRequest>& requests)
    : requests_(requests), order_(requests.size()) {
    for (size_t i = 0; i < order_.size(); ++i) order_[i] = i;
    // Stable, so requests for the same time keep the order they were given in.
    std::stable_sort(order_.begin(), order_.end(),
                     [&](size_t a, size_t b) { return requests[a].timeNs < requests[b].timeNs; });
}

std::vector<ScreenshotRequest> ScreenshotSchedule::takeBefore(uint64_t timeNs) {
    std::vector<ScreenshotRequest> out;
    while (anyBefore(timeNs)) out.push_back(requests_[order_[next_++]]);
    return out;
}

std::vector<ScreenshotRequest> ScreenshotSchedule::takeRest() {
    std::vector<ScreenshotRequest> out;
    while (next_ < order_.size()) out.push_back(requests_[order_[next_++]]);
    return out;
}

bool ScreenshotSchedule::anyBefore(uint64_t timeNs) const {
    // Strictly before: a request at exactly timeNs waits.
    return next_ < order_.size() && requests_[order_[next_]].timeNs < timeNs;
}

}  // namespace host
