// A live source's load on a thread of its own, so that the window plays on
// while it runs (a build whose picture takes seconds to decode and fit). One
// load runs at a time. A change that comes while one runs is loaded as soon
// as that one is done, and the result of the load it overtook is dropped:
// only the load of the newest change is taken.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "host/run/live_source.h"
#include "image/intro_image.h"

namespace host::window {

class BackgroundLoad {
   public:
    // What a load gave: the image, or none when it failed; what it said, to
    // be shown as load() would have written it; the inputs it names.
    struct Result {
        std::optional<intro::IntroImage> image;
        std::string messages;
        std::vector<std::filesystem::path> inputs;
    };

    explicit BackgroundLoad(LiveSource& source);
    // Waits for a load under way to end.
    ~BackgroundLoad();
    BackgroundLoad(const BackgroundLoad&) = delete;
    BackgroundLoad& operator=(const BackgroundLoad&) = delete;

    // The source's files have changed: a load starts now, or once the one
    // under way is done.
    void ask();
    // The load of the newest change, once it is done (once only).
    std::optional<Result> take();
    // A load is under way or waiting to start.
    bool busy() const;

   private:
    void work();

    LiveSource& source_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    uint64_t asked_ = 0;    // changes asked for
    uint64_t started_ = 0;  // the change the last load started was
    bool running_ = false;
    bool stopping_ = false;
    std::optional<Result> done_;
    std::thread worker_;  // last: it starts once the rest is set
};

}  // namespace host::window
