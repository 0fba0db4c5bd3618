#include "host/window/background_load.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "image/default_image.h"

namespace {

using host::window::BackgroundLoad;
using namespace std::chrono_literals;

// A source whose loads wait until the test lets each one finish; the odd
// ones fail. Each says which it was.
class HeldSource : public host::LiveSource {
   public:
    std::vector<std::filesystem::path> inputs() const override { return inputs_; }
    std::string title() const override { return "held"; }
    std::optional<intro::IntroImage> load(std::ostream& messages) override {
        std::unique_lock lock(mutex_);
        const int number = ++started_;
        changed_.notify_all();
        changed_.wait(lock, [&] { return released_ >= number; });
        inputs_ = {"input-of-load-" + std::to_string(number)};
        messages << "load " << number << "\n";
        if (number % 2) return std::nullopt;
        return intro::makeDefaultImage();
    }
    // Waits until load `number` has started.
    bool started(int number) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 10s, [&] { return started_ >= number; });
    }
    void release(int number) {
        const std::lock_guard lock(mutex_);
        released_ = number;
        changed_.notify_all();
    }

   private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int started_ = 0, released_ = 0;
    std::vector<std::filesystem::path> inputs_;
};

// The next result, within ten seconds.
std::optional<BackgroundLoad::Result> waitForResult(BackgroundLoad& load) {
    for (int i = 0; i < 1000; ++i) {
        if (auto result = load.take()) return result;
        std::this_thread::sleep_for(10ms);
    }
    return std::nullopt;
}

// A load runs while the caller goes on; one overtaken by a newer change is
// dropped and the newer one's taken; a failed one says why and gives no image.
TEST(BackgroundLoadTest, TakesTheLoadOfTheNewestChangeOnly) {
    HeldSource source;
    BackgroundLoad load(source);
    EXPECT_FALSE(load.busy());
    EXPECT_FALSE(load.take());

    load.ask();
    ASSERT_TRUE(source.started(1));
    EXPECT_TRUE(load.busy());  // the caller is not held up meanwhile
    EXPECT_FALSE(load.take());
    source.release(1);
    auto first = waitForResult(load);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->messages, "load 1\n");
    EXPECT_FALSE(first->image);  // failed: the last good one plays on
    ASSERT_EQ(first->inputs.size(), 1u);
    EXPECT_EQ(first->inputs[0], "input-of-load-1");

    // Two changes while load 2 runs: it is dropped, and one load (3) follows
    // for both; a change while that one runs drops it too, and the load that
    // follows (4) is the one taken.
    load.ask();
    ASSERT_TRUE(source.started(2));
    load.ask();
    load.ask();
    source.release(2);
    ASSERT_TRUE(source.started(3));
    EXPECT_FALSE(load.take());  // load 2's result was dropped
    EXPECT_TRUE(load.busy());
    load.ask();
    source.release(4);
    auto newest = waitForResult(load);
    ASSERT_TRUE(newest);
    EXPECT_EQ(newest->messages, "load 4\n");
    ASSERT_TRUE(newest->image);
    EXPECT_EQ(newest->inputs[0], "input-of-load-4");
    EXPECT_FALSE(load.busy());
    EXPECT_FALSE(load.take());
}

// Going away with a load under way waits for it to end.
TEST(BackgroundLoadTest, WaitsForTheLoadUnderWayWhenItGoes) {
    HeldSource source;
    std::thread releaser;
    {
        BackgroundLoad load(source);
        load.ask();
        ASSERT_TRUE(source.started(1));
        releaser = std::thread([&] {
            std::this_thread::sleep_for(50ms);
            source.release(1);
        });
    }
    releaser.join();
}

}  // namespace
