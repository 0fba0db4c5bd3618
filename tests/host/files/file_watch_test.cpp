#include "host/files/file_watch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "support/test_directory.h"

namespace {

namespace fs = std::filesystem;
using host::FileWatch;

constexpr uint64_t kMs = 1'000'000;

void save(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

class FileWatchTest : public ::testing::TestWithParam<FileWatch::Method> {
   protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("file_watch_test_" + std::to_string(::getpid()) + "_" +
                                            std::to_string(static_cast<int>(GetParam())));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        save(dir_ / "script.txt", "one");
        save(dir_ / "other.txt", "x");
    }
    void TearDown() override { fs::remove_all(dir_); }
    // Polling reads modification times, which need to move on for it to see.
    void aMomentPasses() {
        if (GetParam() == FileWatch::Method::Poll)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    fs::path dir_;
};

TEST_P(FileWatchTest, ABurstOfSavesIsOneChangeOnceTheFilesAreLeftAlone) {
    FileWatch watch({dir_ / "script.txt"}, GetParam());
    EXPECT_EQ(watch.method(), GetParam());
    uint64_t t = 1000 * kMs;
    EXPECT_FALSE(watch.changed(t));

    aMomentPasses();
    save(dir_ / "script.txt", "two");
    EXPECT_FALSE(watch.changed(t += FileWatch::kPollNs));  // seen, not yet settled
    aMomentPasses();
    save(dir_ / "script.txt", "three, longer");
    EXPECT_FALSE(watch.changed(t += FileWatch::kPollNs));  // seen again: settling starts over
    EXPECT_FALSE(watch.changed(t + FileWatch::kSettleNs / 2));
    EXPECT_TRUE(watch.changed(t += FileWatch::kSettleNs));
    EXPECT_FALSE(watch.changed(t += FileWatch::kPollNs));  // reported once

    // Another file in the same directory is not watched.
    save(dir_ / "other.txt", "y, longer");
    EXPECT_FALSE(watch.changed(t += FileWatch::kPollNs));
    EXPECT_FALSE(watch.changed(t += FileWatch::kPollNs));
}

TEST_P(FileWatchTest, ASaveByRenamingANewFileOverTheOldOneCounts) {
    FileWatch watch({dir_ / "script.txt", dir_ / "tune.mml"}, GetParam());
    uint64_t t = 1000 * kMs;
    EXPECT_FALSE(watch.changed(t));
    aMomentPasses();
    save(dir_ / ".script.txt.swp", "renamed into place");
    fs::rename(dir_ / ".script.txt.swp", dir_ / "script.txt");
    EXPECT_FALSE(watch.changed(t += FileWatch::kPollNs));
    EXPECT_TRUE(watch.changed(t += FileWatch::kSettleNs));
    // A file named but missing at first counts once it is made.
    save(dir_ / "tune.mml", "c d e");
    EXPECT_FALSE(watch.changed(t += FileWatch::kPollNs));
    EXPECT_TRUE(watch.changed(t += FileWatch::kSettleNs));

    // Watching other files: the old one no longer counts.
    watch.watch({dir_ / "other.txt"});
    aMomentPasses();
    save(dir_ / "script.txt", "not watched now");
    EXPECT_FALSE(watch.changed(t += FileWatch::kPollNs));
    EXPECT_FALSE(watch.changed(t += FileWatch::kSettleNs));
}

// When more events come than the kernel queues, some are lost, perhaps
// those of the watched file: the overflow itself counts as a change.
TEST(FileWatchOverflowTest, LostEventsCountAsAChange) {
    size_t queued = 0;
    std::ifstream("/proc/sys/fs/inotify/max_queued_events") >> queued;
    if (queued == 0 || queued > 100'000) GTEST_SKIP() << "inotify queues " << queued << " events";
    const fs::path dir = freshTestDirectory("file_watch_overflow");
    save(dir / "script.txt", "one");
    FileWatch watch({dir / "script.txt"}, FileWatch::Method::Inotify);
    ASSERT_EQ(watch.method(), FileWatch::Method::Inotify);
    uint64_t t = 1000 * kMs;
    EXPECT_FALSE(watch.changed(t));
    // Other files only, made and removed: two events each, none of them ours.
    for (size_t i = 0; i < queued / 2 + 8; ++i) save(dir / ("n" + std::to_string(i)), "");
    for (size_t i = 0; i < queued / 2 + 8; ++i) fs::remove(dir / ("n" + std::to_string(i)));
    EXPECT_FALSE(watch.changed(t += FileWatch::kPollNs));
    EXPECT_TRUE(watch.changed(t += FileWatch::kSettleNs));
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Methods, FileWatchTest,
                         ::testing::Values(FileWatch::Method::Inotify, FileWatch::Method::Poll),
                         [](const auto& test) {
                             return test.param == FileWatch::Method::Inotify ? "Inotify" : "Poll";
                         });

}  // namespace
