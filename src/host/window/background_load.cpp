#include "host/window/background_load.h"

#include <exception>
#include <sstream>

namespace host::window {

BackgroundLoad::BackgroundLoad(LiveSource& source)
    : source_(source), worker_([this] { work(); }) {}

BackgroundLoad::~BackgroundLoad() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    worker_.join();
}

void BackgroundLoad::ask() {
    {
        const std::lock_guard lock(mutex_);
        ++asked_;
    }
    wake_.notify_all();
}

std::optional<BackgroundLoad::Result> BackgroundLoad::take() {
    const std::lock_guard lock(mutex_);
    std::optional<Result> result = std::move(done_);
    done_.reset();
    return result;
}

bool BackgroundLoad::busy() const {
    const std::lock_guard lock(mutex_);
    return running_ || started_ != asked_;
}

// The source is used on this thread alone while a load runs; its inputs are
// read here, after the load that set them.
void BackgroundLoad::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || started_ != asked_; });
        if (stopping_) return;
        started_ = asked_;
        running_ = true;
        lock.unlock();
        Result result;
        std::ostringstream messages;
        try {
            result.image = source_.load(messages);
        } catch (const std::exception& e) {
            messages << e.what() << "\n";
        }
        result.messages = messages.str();
        result.inputs = source_.inputs();
        lock.lock();
        running_ = false;
        // A newer change overtook this load: its own load comes next.
        if (started_ == asked_) done_ = std::move(result);
    }
}

}  // namespace host::window
