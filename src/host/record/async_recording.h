// A recording encoded on a thread of its own: the run goes on while the
// encoders work, so a headless run records at the pace of the slower of the
// two instead of the sum, and the window keeps its pace while F9 records.
//
// Each picture is copied for the encoding thread; a few may wait, and a
// caller that gets that far ahead waits, so memory stays bounded and the
// encoder sets the pace. An error on the encoding thread (a full disk) comes
// back to the caller as the exception it was, at its next call.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "host/record/recording.h"
#include "host/record/worker.h"

namespace host::record {

class AsyncRecording : public Recording {
   public:
    explicit AsyncRecording(std::unique_ptr<Recording> recording);
    // A recording not finished is dropped (and leaves no file).
    ~AsyncRecording() override = default;

    void addPicture(uint64_t timeNs, const pc::Frame& picture) override;
    void addSound(uint64_t first, std::span<const int16_t> samples) override;
    // Waits until everything is encoded and the file written.
    void finish(uint64_t endNs) override;
    AtomicOutput& output() override { return recording_->output(); }

   private:
    std::unique_ptr<Recording> recording_;
    std::mutex mutex_;
    std::vector<std::shared_ptr<pc::Frame>> spare_;  // copies done with, kept for their buffers
    Worker worker_;  // last: it goes first, while the rest is still there
};

}  // namespace host::record
