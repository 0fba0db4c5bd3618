// The driver, the entry effects, the delays and the music on the real PC
// model, measured in BIOS ticks and main-loop frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "core/run_intro.h"
#include "image/default_image.h"
#include "image/layout.h"
#include "machine/player.h"
#include "machine/timer_services.h"
#include "music/music_player.h"
#include "pc/pc_model.h"
#include "pc_model_fixture.h"
#include "textfx/entry_effects.h"
#include "support/run_to_end.h"

namespace intro {
namespace {

using namespace layout;
using pc::tickTimeNs;

constexpr uint64_t kMs = 1'000'000;

// The PC model, noting the band copies (one per frame) and the ticks at which
// the character-generator plane is read and written.
class DriverPc : public pc::PcModel {
   public:
    std::vector<uint64_t> bandCopyTimes;
    std::vector<uint16_t> bandCopyOffsets;
    std::vector<uint32_t> fontReadTicks, fontWriteTicks;

    void writeBlock(pc::FarPtr d, const uint8_t* s, size_t n) override {
        pc::PcModel::writeBlock(d, s, n);
        if (d.segment == pc::kGraphicsSegment && n == kBandWorkSize) {
            bandCopyTimes.push_back(now());
            bandCopyOffsets.push_back(d.offset);
        }
    }
    uint8_t readByte(pc::FarPtr a) override {
        if (a == pc::FarPtr{pc::kGraphicsSegment, 0}) fontReadTicks.push_back(tickCount());
        return pc::PcModel::readByte(a);
    }
    void writeByte(pc::FarPtr a, uint8_t v) override {
        if (a == pc::FarPtr{pc::kGraphicsSegment, 0}) fontWriteTicks.push_back(tickCount());
        pc::PcModel::writeByte(a, v);
    }
};

struct KeyWatch : pc_test::Recorder {
    DriverPc* pc = nullptr;
    size_t framesBeforeKey = 0;
    uint64_t keyTakenNs = 0;
    void onKeyTaken(uint64_t t, uint16_t key) override {
        Recorder::onKeyTaken(t, key);
        framesBeforeKey = pc->bandCopyTimes.size();
        keyTakenNs = t;
    }
};

// The image as delivered on a machine of its own.
struct IntroRun {
    std::unique_ptr<IntroImage> imagePtr = std::make_unique<IntroImage>(makeDefaultImage());
    IntroImage& image = *imagePtr;
    std::unique_ptr<DriverPc> pcPtr = std::make_unique<DriverPc>();
    DriverPc& pc = *pcPtr;
    Player player{image, pc};
    KeyWatch watch;

    IntroRun() {
        watch.pc = &pc;
        pc.setObserver(&watch);
    }
    uint8_t run() { return testing_pc::runToEnd(player); }
};

TEST(DriverTiming, AKeyBeforeOrDuringTheEntryEffectOrOpeningEndsAfterOneFrame) {
    // The image opens with the left slide (about 0.9 s) and the outward row
    // wipe (100 refreshes, about 1.4 s).
    struct Case {
        const char* when;
        uint64_t keyNs;
    };
    const Case cases[] = {{"before the entry effect", 0},
                          {"during the entry effect", 300 * kMs},
                          {"during the opening transition", 1500 * kMs}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        IntroRun fresh;
        fresh.pc.scheduleKey(c.keyNs);
        EXPECT_EQ(fresh.run(), 0);
        ASSERT_FALSE(fresh.pc.bandCopyTimes.empty());
        EXPECT_LT(c.keyNs, fresh.pc.bandCopyTimes.front());  // the key came before the first frame
        EXPECT_EQ(fresh.watch.framesBeforeKey, 1u);
        // Then the closing fade with its 63 frames.
        EXPECT_EQ(fresh.pc.bandCopyTimes.size(), 1u + 63u);
    }
}

TEST(DriverTiming, OfSeveralKeysOneIsTaken) {
    IntroRun r;
    auto& pc = r.pc;
    auto& watch = r.watch;
    pc.scheduleKey(100 * kMs, 0x1E61);
    pc.scheduleKey(200 * kMs, 0x4800);  // a cursor key is one keystroke too
    pc.scheduleKey(2600 * kMs, 0x3062);
    pc.stopAt(60'000 * kMs);
    EXPECT_EQ(r.run(), 0);
    EXPECT_EQ(watch.keysTaken, (std::vector<uint16_t>{0x1E61}));
    EXPECT_EQ(watch.framesBeforeKey, 1u);
    // The third key arrives during the closing fade and waits with the second.
    EXPECT_EQ(pc.keysWaiting(), 2);
    EXPECT_EQ(watch.stdoutText, "\r");
}

TEST(DriverTiming, AKeyDuringTheMainLoopIsSeenAfterTheFrameItFellIn) {
    IntroRun r;
    auto& pc = r.pc;
    auto& watch = r.watch;
    const uint64_t keyNs = 3000 * kMs;
    pc.scheduleKey(keyNs);
    EXPECT_EQ(r.run(), 0);
    // Frames run one a refresh; the key is taken after the frame whose band
    // copy followed it, before another frame starts.
    size_t afterKey = 0;
    for (uint64_t t : pc.bandCopyTimes)
        if (t > keyNs && t <= watch.keyTakenNs) ++afterKey;
    EXPECT_EQ(afterKey, 1u);
    EXPECT_LT(watch.keyTakenNs - keyNs, 2 * pc::refreshStartNs(0x13, 1));
}

TEST(DriverTiming, TheImageAsDeliveredPlaysSilentlyWithAStillBandAndEndsOnTheBanner) {
    IntroRun r;
    uint8_t dos[25][80];
    std::memset(dos, 'x', sizeof dos);
    r.pc.loadTextScreen(dos, 12, 40);
    r.pc.scheduleKey(3000 * kMs);
    EXPECT_EQ(r.run(), 0);
    ASSERT_EQ(r.watch.modes.size(), 2u);
    EXPECT_EQ(r.watch.modes[0].second, 0x13);
    EXPECT_EQ(r.watch.modes[1].second, 0x03);
    // The left slide's eight passes of two ticks, then graphics; the outward
    // row wipe: 100 steps, the first in the refresh of the mode set, then the first frame.
    const uint64_t graphicsNs = r.watch.modes[0].first;
    EXPECT_GT(graphicsNs, tickTimeNs(16));
    EXPECT_LT(graphicsNs, tickTimeNs(17));
    const uint64_t refresh = pc::refreshStartNs(0x13, 1);
    EXPECT_GT(r.pc.bandCopyTimes.front() - graphicsNs, 99 * refresh);
    EXPECT_LT(r.pc.bandCopyTimes.front() - graphicsNs, 101 * refresh);
    for (const auto& e : r.watch.speaker) EXPECT_EQ(e.gate & 3, 0) << "sound at " << e.timeNs;
    // About 70 frames a second from the end of the opening to the key, then 63
    // more in the closing fade; the band stands on row 80 throughout.
    EXPECT_GT(r.pc.bandCopyTimes.size(), 63u + 40u);
    for (uint16_t offset : r.pc.bandCopyOffsets) ASSERT_EQ(offset, 80 * 320);
    const auto& vga = r.pc.vga();
    for (int c = 0; c < 64; ++c) {
        EXPECT_EQ(vga.textCharacter(0, c), r.image.exitBanner[static_cast<size_t>(c)]) << c;
        EXPECT_EQ(vga.textAttribute(0, c), 0x07) << c;
    }
    EXPECT_EQ(vga.textCharacter(12, 40), ' ');  // the mode set cleared the DOS screen
    EXPECT_EQ(vga.cursorRow(), 0);
    EXPECT_EQ(vga.cursorColumn(), 0);
    EXPECT_EQ(r.watch.stdoutText, "\r");
}

TEST(DriverTiming, MusicPlaysThroughTheExitTransitionAndStopsBeforeTextMode) {
    IntroRun r;
    // One note of two ticks, sounding for the first, the whole run long.
    r.image.setU8(kNoteEvents, 3);
    r.image.setU8(kNoteEvents + 1, 0xA5);
    r.image.setU16(kNoteEvents + 2, 96);
    kSongNoteCount.set(r.image, 1);
    kMusicEnabled.set(r.image, 1);
    r.pc.scheduleKey(3000 * kMs);
    EXPECT_EQ(r.run(), 0);
    const auto& events = r.watch.speaker;
    ASSERT_FALSE(events.empty());
    const uint64_t graphicsNs = r.watch.modes[0].first, textNs = r.watch.modes[1].first;
    // Nothing sounds before the hook: the first note starts on the first tick after it.
    EXPECT_GT(events.front().timeNs, graphicsNs);
    EXPECT_LT(events.front().timeNs - graphicsNs, tickTimeNs(1) + kMs);
    const bool soundedInTheExit = std::any_of(events.begin(), events.end(), [&](const auto& e) {
        return e.gate == 3 && e.timeNs > r.watch.keyTakenNs;
    });
    EXPECT_TRUE(soundedInTheExit);
    EXPECT_EQ(events.back().gate, 0);
    EXPECT_LE(events.back().timeNs, textNs);
    EXPECT_EQ(r.pc.port61() & 3, 0);
}

TEST(DriverTiming, GlyphSlidesTakeEightPassesOfTwoTicks) {
    for (auto* slide : {&slideGlyphsLeft, &slideGlyphsRight}) {
        auto image = std::make_unique<IntroImage>(makeDefaultImage());
        DriverPc machine;
        Player p{*image, machine};
        machine.advanceTo(20 * kMs);
        slide(p);
        // Each pass reads the font, waits for two tick changes, then writes it.
        const std::vector<uint32_t> reads{0, 2, 4, 6, 8, 10, 12, 14};
        const std::vector<uint32_t> writes{2, 4, 6, 8, 10, 12, 14, 16};
        EXPECT_EQ(machine.fontReadTicks, reads);
        EXPECT_EQ(machine.fontWriteTicks, writes);
        // The last write ends 8,192 bytes (4.1 ms) after the sixteenth tick.
        EXPECT_GT(machine.now(), tickTimeNs(16) + 4 * kMs);
        EXPECT_LT(machine.now(), tickTimeNs(16) + 5 * kMs);
    }
}

TEST(DriverTiming, DelaysEndOnTheirTickChange) {
    const std::pair<uint16_t, uint32_t> cases[] = {{0, 1},  {1, 1},   {5, 2},
                                                   {10, 2}, {50, 10}, {100, 19}};
    for (auto [centis, ticks] : cases) {
        SCOPED_TRACE(testing::Message() << centis << " centiseconds");
        auto image = std::make_unique<IntroImage>(makeDefaultImage());
        pc::PcModel machine;
        Player p{*image, machine};
        machine.advanceTo(tickTimeNs(3) + 20 * kMs);  // in the middle of a tick
        delayCentis(p, centis);
        EXPECT_EQ(machine.tickCount(), 3 + ticks);
        EXPECT_EQ(machine.now(), tickTimeNs(3 + ticks));
    }
}

struct MusicTiming : pc_test::PcModelTest {
    std::unique_ptr<IntroImage> imagePtr = std::make_unique<IntroImage>(makeDefaultImage());
    IntroImage& image = *imagePtr;
    Player player{image, pc};

    struct Note {
        uint8_t octave, pitch;
        uint16_t length;
    };
    void setSong(const std::vector<Note>& notes) {
        for (size_t i = 0; i < notes.size(); ++i) {
            image.setU8(kNoteEvents + 4 * i, notes[i].octave);
            image.setU8(kNoteEvents + 4 * i + 1, notes[i].pitch);
            image.setU16(kNoteEvents + 4 * i + 2, notes[i].length);
        }
        kNoteCount.set(image, static_cast<uint16_t>(notes.size()));
    }
    // (tick, gate) at each change of the speaker gate: the tick whose
    // handler made the change.
    std::vector<std::pair<uint64_t, uint8_t>> gateChanges() const {
        std::vector<std::pair<uint64_t, uint8_t>> out;
        uint8_t gate = 0;
        for (const auto& e : recorder.speaker) {
            if (e.gate == gate) continue;
            gate = e.gate;
            uint64_t tick = 0;
            while (tickTimeNs(tick + 1) <= e.timeNs) ++tick;
            EXPECT_LT(e.timeNs - tickTimeNs(tick), 1000u) << "a change away from its tick";
            out.emplace_back(tick, gate);
        }
        return out;
    }
};

TEST_F(MusicTiming, NotesStartOnTheTicksTheirLengthsGive) {
    setSong({
        {3, 0xA0, 144},  // A, 3 ticks, sounding throughout
        {0, 0x00, 96},   // a rest of 2 ticks
        {3, 0x15, 0},    // length 0: one tick, and its 0 sounding ticks sound 1
        {4, 0x15, 96},   // 2 ticks, half of them sounding
    });
    pc.dosSetVector(0x1C, pc.handlerVector(&tickHookEntry, &player));
    pc.advanceTo(tickTimeNs(5) + 10 * kMs);  // music off: nothing sounds
    kMusicEnabled.set(image, 1);             // enabled between ticks 5 and 6
    pc.advanceTo(tickTimeNs(5 + 9) + 10 * kMs);
    const std::vector<std::pair<uint64_t, uint8_t>> expected = {
        {6, 3},            // the first tick after enabling starts note 0
        {9, 0},            // its 3 ticks are over; the rest begins at once
        {11, 3},           // note 2
        {12, 0}, {12, 3},  // over after one tick; note 3 starts in the same tick
        {13, 0},           // half of note 3's two ticks
        {14, 3},           // note 0 again with no extra pause
    };
    EXPECT_EQ(gateChanges(), expected);
    EXPECT_EQ(pc.speakerDivisor(), 2711);  // 440 Hz
}

}  // namespace
}  // namespace intro
