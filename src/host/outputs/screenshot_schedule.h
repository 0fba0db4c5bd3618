// Which picture each screenshot shows: the display at time T shows the latest
// picture complete at or before T (before the first, the screen the player
// started on). The schedule hands the requests out in time order as the
// timeline passes their times, so only the pictures they need are drawn.
#pragma once

#include <cstdint>
#include <vector>

#include "host/run/run_options.h"

namespace host {

class ScreenshotSchedule {
   public:
    // Keeps a reference to `requests`, which must outlive the schedule: a
    // copy of each request (its path) would double what a run with
    // thousands of screenshots holds.
    explicit ScreenshotSchedule(const std::vector<ScreenshotRequest>& requests);
    explicit ScreenshotSchedule(std::vector<ScreenshotRequest>&&) = delete;

    // The requests whose time lies before `timeNs`, in time order.
    std::vector<ScreenshotRequest> takeBefore(uint64_t timeNs);
    // Those still to come.
    std::vector<ScreenshotRequest> takeRest();
    // Whether one is still to come before `timeNs`.
    bool anyBefore(uint64_t timeNs) const;
    bool empty() const { return next_ == order_.size(); }

   private:
    const std::vector<ScreenshotRequest>& requests_;
    std::vector<size_t> order_;  // into requests_, by time
    size_t next_ = 0;
};

}  // namespace host
