#include "host/headless_recorder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "host/png_read.h"
#include "host/screenshot_schedule.h"
#include "host/wav_writer.h"
#include "pc/pc_model.h"

namespace {

namespace fs = std::filesystem;

fs::path freshDir(const std::string& name) {
    const fs::path dir = fs::temp_directory_path() / ("recorder_test_" + std::to_string(::getpid()) + "_" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

std::vector<uint8_t> readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t{b[at + 3]} << 24;
}

TEST(ScreenshotTimingTest, ATimeBelongsToTheRefreshThatHasStartedByThen) {
    const auto start = [](uint64_t k) { return pc::refreshStartNs(k); };
    for (const uint64_t k : {uint64_t{0}, uint64_t{1}, uint64_t{70}, uint64_t{1007}, uint64_t{123'456'789}}) {
        const uint64_t t = pc::refreshStartNs(k);
        EXPECT_EQ(host::refreshIndexAt(t, start), k);  // the very start belongs to it
        EXPECT_EQ(host::refreshIndexAt(pc::refreshStartNs(k + 1) - 1, start), k);
        if (k > 0) {
            EXPECT_EQ(host::refreshIndexAt(t - 1, start), k - 1);
        }
    }

    // Taken in time order; one whose refresh went by unannounced comes with
    // the next one that is.
    host::ScreenshotSchedule schedule({{3'000'000'000, "late.png"}, {100, "first.png"}, {50'000'000, "mid.png"}},
                                      start);
    EXPECT_EQ(schedule.takeDue(0).size(), 1u);
    const auto mid = schedule.takeDue(10);
    ASSERT_EQ(mid.size(), 1u);
    EXPECT_EQ(mid[0].request.file, "mid.png");
    EXPECT_EQ(mid[0].refreshIndex, 3u);  // 50 ms lies in refresh 3 (42.8 to 57.1 ms)
    const auto rest = schedule.takeRest();
    ASSERT_EQ(rest.size(), 1u);
    EXPECT_EQ(rest[0].request.file, "late.png");
    EXPECT_TRUE(schedule.empty());
}

// The DAC changes in the middle of a refresh: the screenshot of any time in
// that refresh shows the colour the refresh started with.
TEST(HeadlessRecorderTest, AScreenshotShowsThePictureOfItsRefreshWithTheRetracesChanges) {
    const fs::path dir = freshDir("timing");
    pc::PcModel model;
    model.biosSetVideoMode(0x13);
    const auto setColour0 = [&](uint8_t r, uint8_t g, uint8_t b) {
        model.out8(0x3C8, 0);
        model.out8(0x3C9, r);
        model.out8(0x3C9, g);
        model.out8(0x3C9, b);
    };
    const auto waitForRefresh = [&](uint64_t k) {
        while (model.refreshIndex() < k) model.in8(0x3DA);
    };
    waitForRefresh(2);
    host::Options o;
    // The last nanosecond of refresh 4's picture, and the first of refresh 5's.
    const uint64_t late4 = pc::scanoutStartNs(5) - 1;
    o.screenshots = {{late4, dir / "in4.png"}, {pc::scanoutStartNs(5), dir / "at5.png"}};
    std::ostringstream out;
    host::HeadlessRecorder recorder(model, o, out);
    model.setObserver(&recorder);

    setColour0(63, 0, 0);
    waitForRefresh(4);
    setColour0(0, 0, 63);  // in refresh 4's retrace: its picture shows it
    model.advanceTo(pc::scanoutStartNs(4) + 1000);
    setColour0(0, 63, 0);  // refresh 4's picture has begun: too late for its frame
    waitForRefresh(6);
    recorder.finish(model.now(), false, 0);

    const auto in4 = test_png::readPng((dir / "in4.png").string());
    const auto at5 = test_png::readPng((dir / "at5.png").string());
    ASSERT_TRUE(in4.ok && at5.ok);
    EXPECT_EQ(in4.width, 320);
    EXPECT_EQ(in4.height, 200);
    EXPECT_EQ(in4.pixels[0], 0x0000FFu);
    EXPECT_EQ(at5.pixels[0], 0x00FF00u);
    fs::remove_all(dir);
}

TEST(WavTest, HeaderAndStreamedSamplesMakeACorrectRiffFile) {
    const auto h = host::wavHeader(1000, 48000);
    const std::vector<uint8_t> header(h.begin(), h.end());
    EXPECT_EQ(std::string(header.begin(), header.begin() + 4), "RIFF");
    EXPECT_EQ(le32(header, 4), 36u + 2000u);
    EXPECT_EQ(std::string(header.begin() + 8, header.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(le32(header, 16), 16u);
    EXPECT_EQ(header[20] | header[21] << 8, 1);   // PCM
    EXPECT_EQ(header[22] | header[23] << 8, 1);   // mono
    EXPECT_EQ(le32(header, 24), 48000u);
    EXPECT_EQ(le32(header, 28), 96000u);
    EXPECT_EQ(header[32] | header[33] << 8, 2);
    EXPECT_EQ(header[34] | header[35] << 8, 16);
    EXPECT_EQ(std::string(header.begin() + 36, header.begin() + 40), "data");
    EXPECT_EQ(le32(header, 40), 2000u);

    const fs::path dir = freshDir("wav");
    {
        host::WavWriter wav(dir / "s.wav", 48000);
        const std::vector<int16_t> a{1, -1, 32767}, b{-32768};
        wav.add(a);
        EXPECT_FALSE(fs::exists(dir / "s.wav"));  // not in place before it is complete
        wav.add(b);
        wav.add({});
        wav.finish();
    }
    const auto file = readAll(dir / "s.wav");
    ASSERT_EQ(file.size(), 44u + 8u);
    EXPECT_EQ(le32(file, 4), 36u + 8u);
    EXPECT_EQ(le32(file, 40), 8u);
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + 44, file.end()),
              (std::vector<uint8_t>{0x01, 0x00, 0xFF, 0xFF, 0xFF, 0x7F, 0x00, 0x80}));

    { host::WavWriter dropped(dir / "dropped.wav", 48000); }  // a run cut short
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    fs::remove_all(dir);
}

}  // namespace
