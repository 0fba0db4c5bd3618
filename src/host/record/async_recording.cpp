#include "host/record/async_recording.h"

#include <vector>

namespace host::record {

namespace {
// Pictures that may wait for the encoder: enough to ride out its uneven pace
// (a key frame, a flush of its threads), few enough to keep memory small.
constexpr size_t kWaiting = 8;
}  // namespace

AsyncRecording::AsyncRecording(std::unique_ptr<Recording> recording)
    : recording_(std::move(recording)), worker_(kWaiting) {}

void AsyncRecording::addPicture(uint64_t timeNs, const pc::Frame& picture) {
    std::shared_ptr<pc::Frame> copy;
    {
        const std::lock_guard lock(mutex_);
        if (!spare_.empty()) {
            copy = std::move(spare_.back());
            spare_.pop_back();
        }
    }
    if (!copy) copy = std::make_shared<pc::Frame>();
    *copy = picture;  // into the spare's buffers: no allocation once running
    worker_.post([this, timeNs, copy] {
        recording_->addPicture(timeNs, *copy);
        const std::lock_guard lock(mutex_);
        spare_.push_back(copy);
    });
}

void AsyncRecording::addSound(uint64_t first, std::span<const int16_t> samples) {
    worker_.post([this, first, copy = std::vector<int16_t>(samples.begin(), samples.end())] {
        recording_->addSound(first, copy);
    });
}

void AsyncRecording::finish(uint64_t endNs) {
    worker_.post([this, endNs] { recording_->finish(endNs); });
    worker_.wait();
}

}  // namespace host::record
