// The pace of the effects on the real PC model: which display refresh each
// piece of work lands in, with the model's bus costs and retrace timing, and
// what the pictures of those refreshes show.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/run_intro.h"
#include "image/default_image.h"
#include "image/layout.h"
#include "machine/player.h"
#include "machine/timer_services.h"
#include "machine/vga_services.h"
#include "palette/cycling.h"
#include "palette/fades.h"
#include "pc/pc_model.h"
#include "scroller/glyphs.h"
#include "transitions/transitions.h"

namespace intro {
namespace {

using namespace layout;

// The PC model, noting in which refresh the player's video writes and palette
// writes land.
class TimedPc : public pc::PcModel {
   public:
    std::map<uint64_t, uint32_t> videoBytesInRefresh;  // refresh -> bytes written to A000
    std::vector<uint64_t> paletteWrites;               // refresh of each write from DAC entry 0
    std::vector<uint64_t> bandCopies;                  // refresh of each band-sized copy

    void out8(uint16_t port, uint8_t value) override {
        if (port == kDacWriteIndex && value == 0) paletteWrites.push_back(refreshIndex());
        pc::PcModel::out8(port, value);
    }
    void writeByte(pc::FarPtr a, uint8_t v) override {
        const uint64_t at = refreshIndex();
        pc::PcModel::writeByte(a, v);
        if (a.segment == pc::kGraphicsSegment) ++videoBytesInRefresh[at];
    }
    void writeBlock(pc::FarPtr d, const uint8_t* s, size_t n) override {
        const uint64_t at = refreshIndex();
        pc::PcModel::writeBlock(d, s, n);
        if (d.segment != pc::kGraphicsSegment) return;
        videoBytesInRefresh[at] += static_cast<uint32_t>(n);
        if (n == kBandWorkSize) bandCopies.push_back(at);
    }
    void forget() {
        videoBytesInRefresh.clear();
        paletteWrites.clear();
        bandCopies.clear();
    }
};

// Watches every picture as it is completed: whether it is the display's state
// at that moment drawn whole (nothing it shows changed while the beam drew
// it), and how many pixels hold another colour number than in the picture
// before.
struct PictureWatch : pc::Observer {
    pc::PcModel* model = nullptr;
    bool keepIndices = false;
    std::vector<uint64_t> torn;            // refreshes whose picture is not the state at its end
    std::map<uint64_t, uint32_t> changed;  // refresh -> pixels changed since the previous picture
    std::map<uint64_t, std::vector<uint8_t>> indices;  // when kept
    std::vector<uint8_t> previous;
    pc::Frame whole;
    uint64_t keyRefresh = 0;

    void onRefresh(uint64_t, uint64_t index) override {
        const pc::Frame& picture = model->picture();
        if (!isStateNow(picture, index)) torn.push_back(index);
        if (!picture.indices.empty() && previous.size() == picture.indices.size()) {
            uint32_t n = 0;
            for (size_t i = 0; i < picture.indices.size(); ++i)
                n += picture.indices[i] != previous[i];
            changed[index] = n;
        }
        if (keepIndices) indices[index] = picture.indices;
        previous = picture.indices;
    }
    void onKeyTaken(uint64_t, uint16_t) override { keyRefresh = model->refreshIndex(); }

    // A mode 13h picture is the state now when its colour numbers are video
    // memory's and its colours the DAC's (the screen on); any other is drawn
    // whole from the state to compare.
    bool isStateNow(const pc::Frame& picture, uint64_t index) {
        const pc::Vga& vga = model->vga();
        if (!picture.textMode && vga.mode() == 0x13 && !vga.screenOff() && vga.pelMask() == 0xFF) {
            if (!std::equal(picture.indices.begin(), picture.indices.end(), vga.videoMemory()))
                return false;
            const auto dac = vga.dac();
            const auto level = [](uint8_t v) { return static_cast<uint32_t>((v << 2) | (v >> 4)); };
            for (size_t i = 0; i < 256; ++i)
                if (picture.colours[i] !=
                    (level(dac[3 * i]) << 16 | level(dac[3 * i + 1]) << 8 | level(dac[3 * i + 2])))
                    return false;
            return true;
        }
        vga.render(whole, index);
        return whole.pixels == picture.pixels;
    }
};

struct Timing : ::testing::Test {
    std::unique_ptr<IntroImage> imagePtr = std::make_unique<IntroImage>(makeDefaultImage());
    IntroImage& image = *imagePtr;
    std::unique_ptr<TimedPc> pcPtr = std::make_unique<TimedPc>();
    TimedPc& pc = *pcPtr;
    Player player{image, pc, runFrame};
    PictureWatch watch;

    // Watches the pictures from now on.
    void watchPictures(bool keepIndices = false) {
        watch.model = &pc;
        watch.keepIndices = keepIndices;
        pc.setObserver(&watch);
    }

    // Graphics mode with the picture palette and the font settings, as the
    // driver leaves them before its main loop; the picture on the screen.
    void enterGraphics() {
        setVideoMode(player, kMode13h);
        setPalette(player, 0, 256, image.bytes(kPicturePalette, kPaletteSize).data());
        pc.writeBlock({pc::kGraphicsSegment, 0},
                      image.bytes(kPicturePixels, kPicturePixelCount).data(), kPicturePixelCount);
        applyFontSettings(player);
        runFrame(player);  // settle on the refresh rhythm
        pc.forget();
    }
    void allSlotsOff() {
        for (unsigned s = 0; s < kCycleSlots; ++s) kCycleDirection.set(image, s, 2);
    }
    // Refreshes each of `count` frames took.
    std::vector<uint64_t> frameLengths(int count) {
        std::vector<uint64_t> lengths;
        for (int i = 0; i < count; ++i) {
            const uint64_t before = pc.refreshIndex();
            runFrame(player);
            lengths.push_back(pc.refreshIndex() - before);
        }
        return lengths;
    }
    static bool consecutive(const std::vector<uint64_t>& refreshes) {
        for (size_t i = 1; i < refreshes.size(); ++i)
            if (refreshes[i] != refreshes[i - 1] + 1) return false;
        return true;
    }
};

TEST_F(Timing, MainLoopFrameTakesOneRefreshAndTheBandLandsInIt) {
    enterGraphics();
    // The image's slot 0 steps on every second frame; both kinds take one refresh.
    EXPECT_EQ(frameLengths(20), std::vector<uint64_t>(20, 1));
    ASSERT_EQ(pc.bandCopies.size(), 20u);
    EXPECT_TRUE(consecutive(pc.bandCopies));
}

TEST_F(Timing, CyclingThatMovesMoreThanAbout150EntriesMakesItsFrameTakeTwo) {
    struct Case {
        uint8_t first, last;  // one slot, stepping on every pass
        uint64_t refreshes;
    };
    const Case cases[] = {{0, 1, 1},   {0, 99, 1},  {0, 149, 1},
                          {0, 169, 2}, {0, 255, 2}, {200, 143, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "entries " << int(c.first) << " to " << int(c.last));
        allSlotsOff();
        enterGraphics();
        kCycleFirst.set(image, 0, c.first);
        kCycleLast.set(image, 0, c.last);
        kCycleDelay.set(image, 0, 0);
        kCycleDirection.set(image, 0, 1);
        EXPECT_EQ(frameLengths(6), std::vector<uint64_t>(6, c.refreshes));
    }
}

TEST_F(Timing, EveryWipeStepTakesOneRefresh) {
    struct Case {
        unsigned index;
        uint32_t steps, bytesPerStep;
    };
    const Case cases[] = {{1, 200, 320}, {2, 200, 320}, {3, 320, 200}, {4, 320, 200},
                          {5, 100, 640}, {6, 100, 640}, {7, 160, 400}, {8, 160, 400}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "transition " << c.index);
        enterGraphics();
        const uint64_t start = pc.refreshIndex();
        transitionTable()[c.index](player);
        // Step k copies its pixels in refresh start + k and ends on the next retrace.
        EXPECT_EQ(pc.refreshIndex() - start, c.steps);
        ASSERT_EQ(pc.videoBytesInRefresh.size(), c.steps);
        uint64_t expected = start;
        for (const auto& [refresh, bytes] : pc.videoBytesInRefresh) {
            EXPECT_EQ(refresh, expected++);
            EXPECT_EQ(bytes, c.bytesPerStep) << "refresh " << refresh;
        }
    }
}

TEST_F(Timing, FadeStepsTakeOneRefreshEach) {
    enterGraphics();
    fadeToBlack(player);
    ASSERT_EQ(pc.paletteWrites.size(), 64u);
    EXPECT_TRUE(consecutive(pc.paletteWrites));

    pc.forget();
    fadeInPicture(player);
    // The blackout and the picture copy, then 64 steps in consecutive
    // refreshes despite two waits a step.
    ASSERT_EQ(pc.paletteWrites.size(), 65u);
    const std::vector<uint64_t> steps(pc.paletteWrites.begin() + 1, pc.paletteWrites.end());
    EXPECT_TRUE(consecutive(steps));
}

TEST_F(Timing, ClosingFadeStepWithItsFrameTakesOneRefresh) {
    enterGraphics();
    const uint64_t start = pc.refreshIndex();
    fadeOutWithFrames(player);
    ASSERT_EQ(pc.paletteWrites.size(), 64u);
    EXPECT_TRUE(consecutive(pc.paletteWrites));
    EXPECT_EQ(pc.paletteWrites.front(), start + 1);
    // Each frame composes its band in the refresh of the step before it.
    ASSERT_EQ(pc.bandCopies.size(), 63u);
    for (size_t i = 0; i < 63; ++i) EXPECT_EQ(pc.bandCopies[i], pc.paletteWrites[i]) << i;
}

// Each wipe step is copied in the retrace, before the beam reaches the
// picture: every picture after the first step's shows whole steps only, one
// more than the picture before. (The first step follows the previous frame
// with no retrace wait, so it may be copied as the beam passes.)
TEST_F(Timing, EveryPictureOfAWipeShowsWholeStepsOneMoreEachRefresh) {
    struct Case {
        unsigned index;
        uint32_t steps, pixelsPerStep;
    };
    const Case cases[] = {{1, 200, 320}, {2, 200, 320}, {3, 320, 200}, {4, 320, 200},
                          {5, 100, 640}, {6, 100, 640}, {7, 160, 400}, {8, 160, 400}};
    watchPictures();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "transition " << c.index);
        enterGraphics();
        // A picture that differs from the one on the screen at every pixel.
        for (auto& px : image.bytes(kPicturePixels, kPicturePixelCount)) px ^= 0x80;
        const uint64_t start = pc.refreshIndex();
        watch.torn.clear();
        watch.changed.clear();
        transitionTable()[c.index](player);
        pc.advanceTo(pc.scanLineStartNs(449));  // the last step's picture
        for (const uint64_t r : watch.torn) EXPECT_EQ(r, start) << "a step half copied";
        // Step k is copied in refresh start + k.
        EXPECT_EQ(watch.changed[start] + watch.changed[start + 1], 2 * c.pixelsPerStep);
        for (uint64_t r = start + 2; r < start + c.steps; ++r)
            ASSERT_EQ(watch.changed[r], c.pixelsPerStep) << r;
        EXPECT_EQ(watch.changed[start + c.steps], 0u);
    }
}

// The band is copied after the frame's cycling pass, in the same retrace, and
// stays ahead of the beam even at the top of the screen: each picture shows
// one frame's band in that frame's colours, whole.
TEST_F(Timing, EachPictureShowsOneFramesBandInItsOwnColoursEvenAtTheTop) {
    kBandY.set(image, 0);
    kTopLimit.set(image, 0);
    kCycleDelay.set(image, 0, 0);  // the image's slot turns on every frame
    const std::string script = "[Ti 1,32]A band at the top, scrolling by ... [END]";
    std::copy(script.begin(), script.end(), image.bytes(kScriptText, script.size()).begin());
    watchPictures();
    enterGraphics();
    watch.torn.clear();
    watch.changed.clear();
    EXPECT_EQ(frameLengths(40), std::vector<uint64_t>(40, 1));
    EXPECT_EQ(pc.bandCopies.front(), pc.refreshIndex() - 39);
    EXPECT_EQ(watch.torn, std::vector<uint64_t>{});
    size_t moving = 0;
    for (const auto& [refresh, n] : watch.changed) moving += n > 0;
    EXPECT_GT(moving, 30u);  // the text moves from picture to picture
}

// A key ends the main loop after its frame; the exit wipe's first step is
// copied in that refresh behind the beam, its second in the next retrace: the
// picture of the refresh after the key frame shows both rows cleared, whole.
TEST_F(Timing, ThePictureAfterTheKeyFrameShowsTheExitWipesFirstRowsWhole) {
    kExitTransition.set(image, 2);
    watchPictures(true);
    pc.scheduleKey(3'000'000'000);
    pc.stopAt(4'000'000'000);
    try {
        runIntro(player);
    } catch (const pc::RunStopped&) {
    } catch (const pc::ProcessEnded&) {
    }
    const uint64_t key = watch.keyRefresh;
    ASSERT_GT(key, 0u);
    const auto row = [&](uint64_t refresh, int y) {
        const auto& px = watch.indices.at(refresh);
        return std::vector<uint8_t>(px.begin() + 320 * y, px.begin() + 320 * (y + 1));
    };
    const std::vector<uint8_t> black(320, 0);
    EXPECT_NE(row(key, 0), black);  // the key frame's picture is the intro's
    EXPECT_EQ(row(key + 1, 0), black);
    EXPECT_EQ(row(key + 1, 1), black);
    EXPECT_NE(row(key + 1, 2), black);
    EXPECT_EQ(row(key + 2, 2), black);
    // Only the key frame's picture misses a step: its first, copied behind the beam.
    for (const uint64_t r : watch.torn)
        EXPECT_FALSE(r > key && r <= key + 200) << "a torn picture at refresh " << r;
}

}  // namespace
}  // namespace intro
