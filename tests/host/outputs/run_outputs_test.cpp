#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "host/outputs/run_outputs.h"
#include "host/outputs/screenshot_schedule.h"
#include "pc/pc_model.h"
#include "support/png_read.h"
#include "support/test_directory.h"

namespace {

namespace fs = std::filesystem;

TEST(ScreenshotScheduleTest, RequestsComeOutInTimeOrderAsTheTimelinePassesThem) {
    const std::vector<host::ScreenshotRequest> requests{
        {3'000'000'000, "late.png"}, {100, "first.png"}, {50'000'000, "mid.png"}};
    host::ScreenshotSchedule schedule(requests);
    EXPECT_TRUE(schedule.anyBefore(101));
    EXPECT_FALSE(schedule.anyBefore(100));
    EXPECT_TRUE(schedule.takeBefore(100).empty());  // strictly before
    const auto early = schedule.takeBefore(50'000'001);
    ASSERT_EQ(early.size(), 2u);
    EXPECT_EQ(early[0].file, "first.png");
    EXPECT_EQ(early[1].file, "mid.png");
    EXPECT_FALSE(schedule.anyBefore(2'999'999'999));
    const auto rest = schedule.takeRest();
    ASSERT_EQ(rest.size(), 1u);
    EXPECT_EQ(rest[0].file, "late.png");
    EXPECT_TRUE(schedule.empty());
}

// The background of the text screen is DAC entry 0. It changes in a retrace
// and again in the middle of a refresh's visible lines: a screenshot shows the
// latest picture complete by its time, each line as the beam found it.
TEST(RunOutputsTest, AScreenshotShowsTheLatestPictureCompleteByItsTime) {
    const fs::path dir = freshTestDirectory("recorder_test");
    pc::PcModel model;
    const auto complete = [](uint64_t k) { return pc::pictureCompleteNs(0x03, k); };
    host::Options o;
    o.screenshots = {{1000, dir / "start.png"},
                     {complete(0), dir / "first.png"},
                     {complete(4) - 1, dir / "before4.png"},
                     {complete(4), dir / "at4.png"},
                     {complete(5) + 5'000'000, dir / "in5.png"}};
    std::ostringstream out;
    host::RunOutputs recorder(model, o, out);
    model.setObserver(&recorder);
    const auto setColour0 = [&](uint8_t r, uint8_t g, uint8_t b) {
        model.out8(0x3C8, 0);
        model.out8(0x3C9, r);
        model.out8(0x3C9, g);
        model.out8(0x3C9, b);
    };
    const auto waitForRefresh = [&](uint64_t k) {
        while (model.refreshIndex() < k) model.in8(0x3DA);
    };
    setColour0(63, 0, 0);  // in refresh 0's retrace, after the picture the player starts on
    waitForRefresh(4);
    setColour0(0, 0, 63);
    model.advanceTo(model.scanLineStartNs(37 + 200) + 1);
    setColour0(0, 63, 0);  // the beam has just started visible line 200
    waitForRefresh(7);
    recorder.finish(model.now(), false, 0);

    struct Expected {
        const char* file;
        uint32_t top, bottom;  // dot (0, 0) and dot (0, 399)
    };
    const Expected expected[] = {{"start.png", 0x000000, 0x000000},
                                 {"first.png", 0xFF0000, 0xFF0000},
                                 {"before4.png", 0xFF0000, 0xFF0000},
                                 {"at4.png", 0x0000FF, 0x00FF00},
                                 {"in5.png", 0x00FF00, 0x00FF00}};
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.file);
        const auto png = test_png::readPng((dir / e.file).string());
        ASSERT_TRUE(png.ok);
        ASSERT_EQ(png.width, 720);
        ASSERT_EQ(png.height, 400);
        EXPECT_EQ(png.pixels[0], e.top);
        EXPECT_EQ(png.pixels[720 * 399], e.bottom);
    }
    const auto at4 = test_png::readPng((dir / "at4.png").string());
    EXPECT_EQ(at4.pixels[720 * 200], 0x0000FFu);  // the line under way when the colour changed
    EXPECT_EQ(at4.pixels[720 * 201], 0x00FF00u);
    fs::remove_all(dir);
}

// Pictures are drawn only for the refreshes a screenshot may show.
TEST(RunOutputsTest, WantsOnlyThePicturesAScreenshotMayShow) {
    pc::PcModel model;
    std::ostringstream out;
    host::Options none;
    host::RunOutputs idle(model, none, out);
    EXPECT_FALSE(idle.wantsPicture(0));
    host::Options one;
    one.screenshots = {{100'000'000, "never-written.png"}};
    host::RunOutputs waiting(model, one, out);
    EXPECT_FALSE(waiting.wantsPicture(0));  // its picture is seven refreshes away
    model.advanceTo(100'000'000 - 20'000'000);
    EXPECT_TRUE(waiting.wantsPicture(5));
}

}  // namespace
