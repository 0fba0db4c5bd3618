// The display drawn as the beam draws it: each visible line shows the state
// as it was when the beam started that line.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "pc/bus_costs.h"
#include "pc/pc_model.h"

namespace pc_test {
namespace {

constexpr unsigned kVisible = pc::kFirstVisibleLine;

// Keeps a copy of every picture as it is completed.
struct Pictures : pc::Observer {
    pc::PcModel* model = nullptr;
    std::map<uint64_t, pc::Frame> byRefresh;
    std::vector<uint64_t> refused;  // refreshes whose picture is not to be drawn
    bool wantsPicture(uint64_t index) override {
        for (uint64_t r : refused)
            if (r == index) return false;
        return true;
    }
    void onRefresh(uint64_t, uint64_t index) override { byRefresh[index] = model->picture(); }
};

struct Display : ::testing::Test {
    pc::PcModel pc;
    Pictures pictures;
    Display() {
        pictures.model = &pc;
        pc.setObserver(&pictures);
    }
    void setColour(uint8_t n, uint8_t r, uint8_t g, uint8_t b) {
        pc.out8(0x3C8, n);
        pc.out8(0x3C9, r);
        pc.out8(0x3C9, g);
        pc.out8(0x3C9, b);
    }
    void screenOff(bool off) {
        pc.out8(0x3C4, 1);
        const uint8_t v = pc.in8(0x3C5);
        pc.out8(0x3C5, static_cast<uint8_t>(off ? v | 0x20 : v & ~0x20));
    }
    // The start of refresh k (its retrace under way).
    void toRefresh(uint64_t k) {
        while (pc.refreshIndex() < k) pc.in8(0x3DA);
    }
    // Just after visible line `line` (0-399) of the refresh under way starts.
    void justAfterLine(unsigned line) { pc.advanceTo(pc.scanLineStartNs(kVisible + line) + 1); }
    // Mode 13h, the screen filled with colour 1, settled on refresh 3.
    void graphicsScreen() {
        pc.biosSetVideoMode(0x13);
        std::vector<uint8_t> ones(64000, 1);
        pc.writeBlock({0xA000, 0}, ones.data(), ones.size());
        setColour(1, 63, 0, 0);
        toRefresh(3);
    }
    const pc::Frame& picture(uint64_t k) {
        EXPECT_TRUE(pictures.byRefresh.count(k)) << "no picture of refresh " << k;
        return pictures.byRefresh[k];
    }
    static uint32_t at(const pc::Frame& f, int x, int y) {
        return f.pixels[static_cast<size_t>(y * f.width + x)];
    }
};

constexpr uint32_t kRed = 0xFF0000, kBlue = 0x0000FF, kGreen = 0x00FF00;

// A DAC change in the middle of the visible lines shows below the beam only,
// in both modes. Mode 13h takes pixel row y as its first line, 2y, shows it.
TEST_F(Display, ADacChangeInTheVisibleLinesChangesOnlyTheLinesBelowTheBeam) {
    graphicsScreen();
    justAfterLine(2 * 50);
    setColour(1, 0, 0, 63);
    toRefresh(4);
    const pc::Frame& f = picture(3);
    EXPECT_EQ(at(f, 0, 0), kRed);
    EXPECT_EQ(at(f, 319, 50), kRed);
    EXPECT_EQ(at(f, 0, 51), kBlue);
    EXPECT_EQ(at(f, 319, 199), kBlue);
    toRefresh(5);
    EXPECT_EQ(at(picture(4), 0, 0), kBlue);

    // Text mode: blank cells show DAC entry 0, line by line.
    pc::PcModel text;
    Pictures seen;
    seen.model = &text;
    text.setObserver(&seen);
    text.advanceTo(text.scanLineStartNs(kVisible + 150));  // exactly as line 150 starts
    text.out8(0x3C8, 0);
    for (const int c : {0, 63, 0}) text.out8(0x3C9, static_cast<uint8_t>(c));
    text.advanceTo(text.scanLineStartNs(449));
    const pc::Frame& t = seen.byRefresh.at(0);
    ASSERT_EQ(t.width, 720);
    EXPECT_EQ(at(t, 0, 150), 0u);  // a change at the very start of a line shows from the next
    EXPECT_EQ(at(t, 0, 151), kGreen);
    EXPECT_EQ(at(t, 719, 399), kGreen);
}

TEST_F(Display, AWriteIntoALineTheBeamHasPassedShowsOnlyInTheNextRefresh) {
    graphicsScreen();
    justAfterLine(2 * 120);
    pc.writeByte({0xA000, 320 * 10 + 5}, 0);   // row 10: passed
    pc.writeByte({0xA000, 320 * 150 + 5}, 0);  // row 150: still to come
    toRefresh(5);
    EXPECT_EQ(at(picture(3), 5, 10), kRed);
    EXPECT_EQ(at(picture(3), 5, 150), 0u);
    EXPECT_EQ(at(picture(4), 5, 10), 0u);
}

// A copy moves a word a bus cycle; a line shows what had landed by its start.
TEST_F(Display, ABlockCopyAcrossALineStartLandsInThatLineAsFarAsItHadGot) {
    graphicsScreen();
    const uint64_t row20 = pc.scanLineStartNs(kVisible + 40);
    pc.advanceTo(row20 - 10 * pc::kVideoCycleNs);  // ten words before row 20 starts
    const std::vector<uint8_t> zeros(640, 0);
    pc.writeBlock({0xA000, 320 * 20}, zeros.data(), zeros.size());  // rows 20 and 21
    EXPECT_EQ(pc.now(), row20 - 10 * pc::kVideoCycleNs + 320 * pc::kVideoCycleNs);
    toRefresh(5);
    const pc::Frame& f = picture(3);
    EXPECT_EQ(at(f, 19, 20), 0u);
    EXPECT_EQ(at(f, 20, 20), kRed);
    EXPECT_EQ(at(f, 0, 21), kRed);  // row 21 starts before the copy reaches it
    EXPECT_EQ(f.indices[320 * 20 + 19], 0);
    EXPECT_EQ(f.indices[320 * 20 + 20], 1);
    EXPECT_EQ(at(picture(4), 20, 20), 0u);
    EXPECT_EQ(at(picture(4), 319, 21), 0u);
}

TEST_F(Display, TheScreenOffBitBlanksTheLinesBelowTheBeam) {
    graphicsScreen();
    justAfterLine(2 * 100);
    screenOff(true);
    toRefresh(4);
    justAfterLine(2 * 30);
    screenOff(false);
    toRefresh(5);
    EXPECT_EQ(at(picture(3), 0, 100), kRed);
    EXPECT_EQ(at(picture(3), 0, 101), 0u);
    EXPECT_FALSE(picture(3).indexedExact);
    EXPECT_EQ(at(picture(4), 0, 30), 0u);
    EXPECT_EQ(at(picture(4), 0, 31), kRed);
}

// The indexed form beside the RGB: exact while nothing it cannot hold
// changed during the visible lines.
TEST_F(Display, TheIndexedFormGivesThePictureWhileItsColoursStayPut) {
    graphicsScreen();
    pc.writeByte({0xA000, 7}, 200);
    setColour(200, 1, 2, 3);  // in the retrace: before the first visible line
    toRefresh(4);
    const pc::Frame& still = picture(3);
    ASSERT_FALSE(still.textMode);
    ASSERT_EQ(still.indices.size(), 64000u);
    ASSERT_EQ(still.colours.size(), 256u);
    EXPECT_TRUE(still.indexedExact);
    EXPECT_EQ(still.indices[7], 200);
    EXPECT_EQ(still.indices[8], 1);
    EXPECT_EQ(still.colours[200], 0x04080Cu);
    for (size_t i = 0; i < still.pixels.size(); ++i)
        ASSERT_EQ(still.pixels[i], still.colours[still.indices[i]]) << "pixel " << i;
    // A memory write below the beam keeps it exact; a colour change does not,
    // and the colours are then those of the last lines.
    justAfterLine(100);
    pc.writeByte({0xA000, 320 * 199}, 200);
    toRefresh(5);
    EXPECT_TRUE(picture(4).indexedExact);
    EXPECT_EQ(picture(4).indices[320 * 199], 200);
    justAfterLine(100);
    setColour(200, 4, 5, 6);
    toRefresh(6);
    EXPECT_FALSE(picture(5).indexedExact);
    EXPECT_EQ(picture(5).colours[200], 0x101418u);
}

TEST_F(Display, TheTextPicturesIndexedFormIsItsCellsAndSixteenColours) {
    uint8_t screen[25][80];
    for (auto& row : screen)
        for (auto& c : row) c = 'x';
    screen[3][4] = 'A';
    pc.loadTextScreen(screen, 24, 0);
    toRefresh(1);
    // Row 20 (lines 320-335) is still to come; row 1 (16-31) passed; row 2
    // (32-47) is half drawn.
    justAfterLine(40);
    pc.writeByte({0xB800, 2 * (80 * 20 + 1)}, 'B');
    toRefresh(2);
    const pc::Frame& f = picture(1);
    ASSERT_TRUE(f.textMode);
    ASSERT_EQ(f.cells.size(), 2000u);
    ASSERT_EQ(f.colours.size(), 16u);
    EXPECT_TRUE(f.indexedExact);
    EXPECT_EQ(f.cells[80 * 3 + 4], (pc::TextCell{'A', 0x07}));
    EXPECT_EQ(f.cells[80 * 20 + 1].character, 'B');
    EXPECT_EQ(f.colours[7], 0xAAAAAAu);
    EXPECT_EQ(f.colours[0], 0u);
    justAfterLine(40);
    pc.writeByte({0xB800, 2 * (80 * 2 + 1)}, 'C');
    toRefresh(4);
    EXPECT_FALSE(picture(2).indexedExact);
    EXPECT_EQ(picture(2).cells[80 * 2 + 1].character, 'x');  // as the row's first line showed it
    EXPECT_TRUE(picture(3).indexedExact);
}

TEST_F(Display, BeforeTheFirstPictureIsCompleteTheScreenThePlayerStartsOnShows) {
    uint8_t screen[25][80] = {};
    screen[0][0] = 'C';
    pc.loadTextScreen(screen, 1, 0);
    pc.biosSetVideoMode(0x13);  // at time 0, after the refresh's start
    EXPECT_TRUE(pc.picture().textMode);
    EXPECT_EQ(pc.picture().cells[0].character, 'C');
    toRefresh(1);
    EXPECT_FALSE(pc.picture().textMode);
}

// A mode set part way down: the picture keeps the format its first line had,
// the lines after the set show the new mode fitted to it.
TEST_F(Display, AModeSetPartWayDownKeepsThePicturesFormat) {
    toRefresh(1);
    justAfterLine(200);
    pc.biosSetVideoMode(0x13);
    setColour(0, 0, 0, 63);
    toRefresh(3);
    const pc::Frame& mixed = picture(1);
    EXPECT_TRUE(mixed.textMode);
    EXPECT_FALSE(mixed.indexedExact);
    EXPECT_EQ(at(mixed, 0, 200), 0u);
    EXPECT_EQ(at(mixed, 0, 201), kBlue);
    EXPECT_FALSE(picture(2).textMode);
    EXPECT_TRUE(picture(2).indexedExact);
}

TEST_F(Display, APictureNobodyWantsIsNotDrawnAndTheOneBeforeStands) {
    graphicsScreen();
    pictures.refused = {4};
    toRefresh(4);
    setColour(1, 0, 63, 0);
    toRefresh(5);
    EXPECT_EQ(at(pc.picture(), 0, 0), kRed);  // refresh 3's
    toRefresh(6);
    EXPECT_EQ(at(pc.picture(), 0, 0), kGreen);
}

// Mode 13h's lines are 800 clocks of 25.175 MHz, text mode's 900 dots of
// 28.322 MHz: the mode set changes the length of the lines after it.
TEST_F(Display, RefreshesFollowTheDotClockOfTheMode) {
    const auto refreshLength = [&] { return pc.scanLineStartNs(449) - pc.scanLineStartNs(0); };
    toRefresh(1);
    EXPECT_NEAR(static_cast<double>(refreshLength()), 14'268'060.2, 1.0);
    justAfterLine(100);
    pc.biosSetVideoMode(0x13);
    const uint64_t mixed = refreshLength();
    EXPECT_GT(mixed, 14'268'060u);
    EXPECT_LT(mixed, 14'268'123u);
    toRefresh(2);
    EXPECT_NEAR(static_cast<double>(refreshLength()), 14'268'123.1, 1.0);
    EXPECT_EQ(pc.now(), pc.scanLineStartNs(0) + 50);
}

}  // namespace
}  // namespace pc_test
