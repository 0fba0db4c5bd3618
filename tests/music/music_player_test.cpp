#include "music/music_player.h"

#include <gtest/gtest.h>

#include <vector>

#include "machine/timer_services.h"
#include "support/effects_fixture.h"

namespace intro {
namespace {

struct Note {
    uint8_t octave;
    uint8_t pitch;  // (semitone + 1) << 4 | articulation; 0 or 13-15 above: a rest
    uint16_t length;
};

constexpr uint8_t tone(uint8_t semitone, uint8_t articulation = 0) {
    return static_cast<uint8_t>((semitone + 1) << 4 | articulation);
}

constexpr uint16_t kA440 = 2711;  // divisor of octave 3, semitone 9
constexpr uint16_t kC523 = 2281;  // divisor of octave 4, semitone 0

struct Music : EffectsTest {
    void setSong(const std::vector<Note>& notes) {
        for (size_t i = 0; i < notes.size(); ++i) {
            const size_t at = layout::kNoteEvents + 4 * i;
            image.setU8(at, notes[i].octave);
            image.setU8(at + 1, notes[i].pitch);
            image.setU16(at + 2, notes[i].length);
        }
        layout::kSongNoteCount.set(image, static_cast<uint16_t>(notes.size()));
        layout::kNoteCount.set(image, static_cast<uint16_t>(notes.size()));
    }
    void enable(uint8_t value = 1) { layout::kMusicEnabled.set(image, value); }
    bool sounding() const { return (pc.port61 & 3) == 3; }
    // Runs one tick and tells whether the speaker sounds after it.
    bool tick() {
        tickHook(player);
        return sounding();
    }
    uint16_t noteIndex() const { return layout::kNoteIndex.get(image); }
    uint16_t elapsed() const { return layout::kElapsedTicks.get(image); }
    // Ticks until note `index` starts (at most `limit`).
    unsigned ticksUntilNote(uint16_t index, unsigned limit = 1000) {
        for (unsigned t = 1; t <= limit; ++t) {
            tick();
            if (noteIndex() == index) return t;
        }
        return 0;
    }
    // The restart of the script's music command, field by field.
    void restartLikeTheCommand() {
        speakerOff(player);
        layout::kNoteIndex.set(image, 0xFFFF);
        layout::kMusicEnabled.set(image, 2);
    }
};

TEST_F(Music, FirstTickAfterEnablingStartsNoteZero) {
    setSong({{3, tone(9), 480}, {4, tone(0), 480}});
    EXPECT_FALSE(tick());  // disabled: the speaker is switched off on every tick
    EXPECT_EQ(noteIndex(), 0xFFFF);
    EXPECT_EQ(elapsed(), 0);
    enable();
    EXPECT_TRUE(tick());
    EXPECT_EQ(noteIndex(), 0);
    EXPECT_EQ(pc.pitDivisor, kA440);
}

TEST_F(Music, NoteLastsItsLengthInTicksAndAtLeastOne) {
    const std::pair<uint16_t, unsigned> cases[] = {{0, 1},  {47, 1},  {48, 1},   {95, 1},
                                                   {96, 2}, {100, 2}, {480, 10}, {12287, 255}};
    for (auto [length, ticks] : cases) {
        SCOPED_TRACE(testing::Message() << "length " << length);
        layout::kNoteIndex.set(image, 0xFFFF);
        layout::kElapsedTicks.set(image, 0);
        layout::kSoundTicks.set(image, 0);
        layout::kNextNoteTicks.set(image, 0);
        setSong({{3, tone(9), length}, {4, tone(0), 480}});
        enable();
        ASSERT_EQ(ticksUntilNote(0), 1u);
        EXPECT_EQ(ticksUntilNote(1), ticks);
        EXPECT_EQ(pc.pitDivisor, kC523);
    }
}

TEST_F(Music, ArticulationSetsTheSoundingPartOfANote) {
    struct Case {
        uint8_t articulation;
        unsigned soundingTicks;  // of a 10-tick note
    };
    // Articulation 15 lies outside the table; it is taken modulo its size
    // (15 -> 4, six tenths).
    const Case cases[] = {{0, 10}, {5, 5}, {9, 1}, {10, 1}, {15, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "articulation " << int(c.articulation));
        layout::kNoteIndex.set(image, 0xFFFF);
        layout::kElapsedTicks.set(image, 0);
        layout::kSoundTicks.set(image, 0);
        layout::kNextNoteTicks.set(image, 0);
        setSong({{3, tone(9, c.articulation), 480}});
        enable();
        std::vector<bool> gate;
        for (int t = 0; t < 10; ++t) gate.push_back(tick());
        std::vector<bool> expected(10, false);
        for (unsigned t = 0; t < c.soundingTicks; ++t) expected[t] = true;
        EXPECT_EQ(gate, expected);
        // The one-note song starts again on the next tick, with no pause.
        EXPECT_TRUE(tick());
        EXPECT_EQ(noteIndex(), 0);
        EXPECT_EQ(elapsed(), 0);
    }
}

TEST_F(Music, RestsAreSilentWhateverTheirOctaveAndLowBits) {
    for (unsigned high : {0u, 13u, 14u, 15u}) {
        SCOPED_TRACE(testing::Message() << "pitch high bits " << int(high));
        layout::kNoteIndex.set(image, 0xFFFF);
        layout::kElapsedTicks.set(image, 0);
        layout::kSoundTicks.set(image, 0);
        layout::kNextNoteTicks.set(image, 0);
        pc.pitDivisor = 1;
        // A rest of 3 ticks with an octave and articulation no tone could have.
        setSong({{200, static_cast<uint8_t>(high << 4 | 0x0F), 144}, {4, tone(0), 480}});
        enable();
        EXPECT_FALSE(tick());
        EXPECT_FALSE(tick());
        EXPECT_FALSE(tick());
        EXPECT_EQ(pc.pitDivisor, 1);  // no tone programmed
        EXPECT_TRUE(tick());
        EXPECT_EQ(noteIndex(), 1);
        EXPECT_EQ(pc.pitDivisor, kC523);
    }
}

TEST_F(Music, AfterTheLastNoteComesNoteZero) {
    setSong({{3, tone(9), 48}, {4, tone(0), 48}, {3, tone(9), 0}});
    enable();
    std::vector<uint16_t> order;
    for (int t = 0; t < 7; ++t) {
        tick();
        order.push_back(noteIndex());
    }
    EXPECT_EQ(order, (std::vector<uint16_t>{0, 1, 2, 0, 1, 2, 0}));
}

TEST_F(Music, StopAndResume) {
    setSong({{3, tone(9), 480}, {4, tone(0), 480}});
    enable();
    for (int t = 0; t < 3; ++t) EXPECT_TRUE(tick());
    enable(0);  // M 0
    EXPECT_FALSE(tick());
    for (int t = 0; t < 5; ++t) EXPECT_FALSE(tick());
    EXPECT_EQ(elapsed(), 2);  // counting stopped with the music
    EXPECT_EQ(noteIndex(), 0);
    enable(1);  // M 1: the rest of the interrupted note stays silent
    for (int t = 0; t < 7; ++t) EXPECT_FALSE(tick()) << t;
    EXPECT_TRUE(tick());  // the following note plays normally
    EXPECT_EQ(noteIndex(), 1);
    EXPECT_EQ(pc.pitDivisor, kC523);
}

TEST_F(Music, RestartSilencesAtOnceAndStartsNoteZeroWhenTheNoteIsOver) {
    setSong({{3, tone(9), 480}, {4, tone(0), 480}});
    enable();
    ticksUntilNote(1);  // note 1 sounds, elapsed 0 of 10
    for (int t = 0; t < 4; ++t) tick();
    ASSERT_TRUE(sounding());
    restartLikeTheCommand();  // M 2
    EXPECT_FALSE(sounding());
    for (int t = 0; t < 5; ++t) EXPECT_FALSE(tick()) << t;
    EXPECT_NE(noteIndex(), 0);
    EXPECT_TRUE(tick());
    EXPECT_EQ(noteIndex(), 0);
    EXPECT_EQ(pc.pitDivisor, kA440);
}

TEST_F(Music, RestartFromTheInitialStateStartsOnTheNextTick) {
    setSong({{3, tone(9), 480}});
    restartLikeTheCommand();
    EXPECT_TRUE(tick());
    EXPECT_EQ(noteIndex(), 0);
}

TEST_F(Music, FrequenciesFromTheTables) {
    struct Case {
        uint8_t octave, semitone;
        uint16_t hz;
    };
    const Case cases[] = {
        {3, 9, 440}, {0, 0, 33}, {8, 11, 15803},
        {4, 0, 523}, {9, 0, 33},  // octaves past the table are taken modulo its size
    };
    for (const auto& c : cases)
        EXPECT_EQ(noteFrequency(c.octave, c.semitone, image), c.hz)
            << "octave " << int(c.octave) << " semitone " << int(c.semitone);

    setSong({{3, tone(9), 48}});
    enable();
    tick();
    EXPECT_EQ(pc.pitDivisor, kA440);  // 440.1 Hz
}

TEST_F(Music, AToneNeverGetsADivisorThatDoesNotFit) {
    layout::kOctaveBaseHz.set(image, 2, 1);  // a table an image made unplayable
    setSong({{2, tone(0), 48}});
    enable();
    EXPECT_TRUE(tick());
    EXPECT_EQ(pc.pitDivisor, 62798);  // 19 Hz, the lowest tone
}

TEST_F(Music, EmptySongStaysSilentAndReturns) {
    setSong({});
    enable();
    for (int t = 0; t < 100; ++t) ASSERT_FALSE(tick());
    EXPECT_EQ(noteIndex(), 0xFFFF);
    nextNote(player);  // called directly: returns with the speaker off
    EXPECT_FALSE(sounding());
    EXPECT_EQ(noteIndex(), 0xFFFF);
}

TEST_F(Music, NoteCountBeyondTheSongAreaIsHeldToIt) {
    setSong({{3, tone(9), 48}});
    layout::kNoteCount.set(image, 0xFFFF);
    layout::kNoteIndex.set(image, 2490);  // the last note the area holds
    enable();
    tick();
    EXPECT_EQ(noteIndex(), 0);
    EXPECT_EQ(pc.pitDivisor, kA440);
}

TEST_F(Music, LengthsBeyondTheLimitAreHeldAtTheLongestNote) {
    for (uint16_t length : {uint16_t{12288}, uint16_t{20000}, uint16_t{0xFFFF}}) {
        layout::kNoteIndex.set(image, 0xFFFF);
        setSong({{3, tone(9), length}});
        nextNote(player);
        EXPECT_EQ(layout::kNoteTicks.get(image), 255) << length;
    }
}

TEST_F(Music, TheInstalledHandlerPlaysOnTheTimerTick) {
    setSong({{3, tone(9), 48}});
    enable();
    pc.dosSetVector(0x1C, pc.handlerVector(&tickHookEntry, &player));
    pc.tick();
    EXPECT_EQ(noteIndex(), 0);
    EXPECT_TRUE(sounding());
}

}  // namespace
}  // namespace intro
