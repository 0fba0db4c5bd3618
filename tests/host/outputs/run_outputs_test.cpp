#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "host/outputs/run_outputs.h"
#include "host/outputs/screenshot_schedule.h"
#include "host/run/session.h"
#include "host/run/text_screen.h"
#include "image/default_image.h"
#include "pc/pc_model.h"
#include "pc/timeline.h"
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

// After the intro has ended the display goes on refreshing the text screen it
// left: screenshots 16 refreshes apart differ in the cursor's cell and
// nowhere else, 32 apart they are the same, and the cursor (at row 0, column
// 0, where the mode set leaves it) shows in every other one.
TEST(RunOutputsTest, ScreenshotsAfterTheEndShowTheCursorBlinking) {
    const fs::path dir = freshTestDirectory("recorder_after_end_test");
    uint64_t end = 0;
    {
        host::Session probe(intro::makeDefaultImage(), host::defaultDosScreen());
        probe.scheduleKey(2'000'000'000);
        probe.runUntil(host::Session::kForever);
        ASSERT_TRUE(probe.ended());
        end = probe.now();
        EXPECT_EQ(probe.model().vga().cursorRow(), 0);
        EXPECT_EQ(probe.model().vga().cursorColumn(), 0);
    }
    const uint64_t refreshNs = pc::later({}, pc::scanLineLength(0x03), 449).ns;
    const char* names[] = {"just-after.png", "a.png", "b.png", "c.png", "d.png"};
    host::Options o;
    o.screenshots = {{end + 1, dir / names[0]}};
    for (uint64_t k = 0; k < 4; ++k)
        o.screenshots.push_back({end + 500'000'000 + k * 16 * refreshNs, dir / names[k + 1]});

    host::Session session(intro::makeDefaultImage(), host::defaultDosScreen());
    session.scheduleKey(2'000'000'000);
    std::ostringstream out;
    host::RunOutputs recorder(session.model(), o, out);
    session.addObserver(recorder, recorder.wants());
    session.runUntil(host::Session::kForever);
    ASSERT_EQ(session.now(), end);
    recorder.finish(end, true, session.returnCode());

    std::vector<test_png::Picture> shots;
    for (const char* name : names) {
        shots.push_back(test_png::readPng((dir / name).string()));
        ASSERT_TRUE(shots.back().ok) << name;
        ASSERT_EQ(shots.back().width, 720) << name;
    }
    const auto inCursorCell = [](size_t i) { return i % 720 < 9 && i / 720 < 16; };
    const auto cursorLines = [](const test_png::Picture& p) {
        return std::vector<uint32_t>(p.pixels.begin() + 13 * 720, p.pixels.begin() + 13 * 720 + 9);
    };
    size_t differing = 0;
    for (size_t i = 0; i < shots[1].pixels.size(); ++i) {
        if (shots[1].pixels[i] == shots[2].pixels[i]) continue;
        ++differing;
        EXPECT_TRUE(inCursorCell(i)) << "dot " << i % 720 << ", line " << i / 720;
    }
    EXPECT_GT(differing, 0u);
    EXPECT_EQ(shots[1].pixels, shots[3].pixels);
    EXPECT_EQ(shots[2].pixels, shots[4].pixels);
    // The shown cursor fills its lines across the cell in one colour.
    const std::vector<uint32_t> lines[] = {cursorLines(shots[1]), cursorLines(shots[2])};
    const int shown = lines[0] != std::vector<uint32_t>(9, lines[0][0]) ? 1 : 0;
    EXPECT_EQ(lines[shown], std::vector<uint32_t>(9, lines[shown][0]));
    EXPECT_NE(lines[shown], lines[1 - shown]);
    // Right after the end, the text screen as the intro left it.
    EXPECT_TRUE(shots[0].pixels == shots[1].pixels || shots[0].pixels == shots[2].pixels);
    fs::remove_all(dir);
}

}  // namespace
