// Recordings are written as every output is (host/files/atomic_output.h): through
// a link to the file it points at, keeping that file's mode; a FIFO, which
// their seeking containers cannot take, is refused at once.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>

#include "host/files/atomic_output.h"
#include "host/record/recorded_run.h"
#include "host/record/recording.h"

namespace record_test {
namespace {

namespace fs = std::filesystem;
namespace rec = host::record;

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(MediaFileTest, ARecordingGoesThroughALinkAndKeepsTheModeOfTheFileItReplaces) {
    const fs::path dir =
        fs::temp_directory_path() / ("introplay_media_file_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const auto settings = [&](const char* name) {
        rec::RecordSettings s;
        s.file = dir / name;
        s.format = &rec::recordFormatFor(s.file);
        s.size = {320, 240};
        return s;
    };
    constexpr uint64_t kKeyNs = 1'000'000'000;

    std::ofstream(dir / "real.gif") << "old";
    ::chmod((dir / "real.gif").c_str(), 0640);
    fs::create_symlink("real.gif", dir / "link.gif");
    recordShowcase(settings("link.gif"), kKeyNs);
    EXPECT_TRUE(fs::is_symlink(dir / "link.gif"));
    EXPECT_EQ(slurp(dir / "real.gif").substr(0, 6), "GIF89a");
    EXPECT_EQ(fs::status(dir / "real.gif").permissions(), static_cast<fs::perms>(0640));

    size_t names = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++names;
    EXPECT_EQ(names, 2u);  // no temporary left
    fs::remove_all(dir);
}

TEST(MediaFileTest, AFifoIsRefusedWithoutWaitingForAReader) {
    const fs::path dir =
        fs::temp_directory_path() / ("introplay_media_fifo_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path fifo = dir / "pipe.mp4";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    rec::RecordSettings s;
    s.file = fifo;
    s.format = &rec::recordFormatFor(fifo);
    s.size = {320, 240};

    // Should opening the recording wait for a reader, one comes after a
    // while, so that the test ends and says so.
    std::mutex mutex;
    std::condition_variable opened;
    bool done = false, neededReader = false;
    std::thread reader([&] {
        std::unique_lock lock(mutex);
        if (opened.wait_for(lock, std::chrono::seconds(10), [&] { return done; })) return;
        neededReader = true;
        const int fd = ::open(fifo.c_str(), O_RDONLY);
        if (fd >= 0) ::close(fd);
    });
    try {
        rec::openRecording(s);
        ADD_FAILURE() << "a FIFO was taken";
    } catch (const host::OutputError& e) {
        EXPECT_NE(std::string(e.what()).find("not a device or a pipe"), std::string::npos)
            << e.what();
    }
    {
        const std::lock_guard lock(mutex);
        done = true;
    }
    opened.notify_all();
    reader.join();
    EXPECT_FALSE(neededReader);
    size_t names = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++names;
    EXPECT_EQ(names, 1u);  // the FIFO alone
    fs::remove_all(dir);
}

}  // namespace
}  // namespace record_test
