// The song report: a MIDI file's voices as an author needs them to choose
// the melody, and the voice that holds the highest key most of the time.
#include "authoring/song/midi_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/input_error_of.h"
#include "support/midi_file.h"

namespace intro::authoring {
namespace {

// At 96 ticks a quarter note and 120 a minute, 192 ticks are a second.
// Track 1: a flute on channel 1 holding E5 for 3 s, then silent; track 2: a
// bass on channel 2 under it for 4 s (alone and so highest in its last
// second), and a cello on channel 3 rising above the flute in its first
// second; track 3: drums, higher than everything, which play no part.
std::vector<uint8_t> band() {
    test_midi::MidiFile f(1, 96);
    f.track().event(0, {0xFF, 0x03, 5, 'F', 'l', 'u', 't', 'e'}).event(0, {0xC0, 73});
    f.on(0, 76).off(576, 76);
    f.track().event(0, {0xC1, 33}).event(0, {0xC2, 42});
    f.on(0, 40, 1).on(0, 88, 2).off(192, 88, 2).off(576, 40, 1);
    f.track().on(0, 100, 9).off(768, 100, 9);
    return f.bytes();
}

TEST(MidiReport, ListsEachTracksChannelsWithTheShareOfTheHighestVoice) {
    const MidiReport r = reportMidi(band());
    EXPECT_EQ(r.format, 1);
    EXPECT_EQ(r.tracks, 3u);
    EXPECT_DOUBLE_EQ(r.seconds, 4.0);
    EXPECT_DOUBLE_EQ(r.soundingSeconds, 4.0);
    ASSERT_EQ(r.voices.size(), 4u);
    struct Want {
        unsigned track, channel;
        std::string name;
        int program;  // -1: none
        uint8_t lowest, highest;
        double topSeconds;
    };
    const Want want[] = {{1, 1, "Flute", 73, 76, 76, 2.0},
                         {2, 2, "", 33, 40, 40, 1.0},
                         {2, 3, "", 42, 88, 88, 1.0},
                         {3, 10, "", -1, 100, 100, 0.0}};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const MidiVoice& v = r.voices[i];
        EXPECT_EQ(v.track, want[i].track);
        EXPECT_EQ(v.channel, want[i].channel);
        EXPECT_EQ(v.trackName, want[i].name);
        EXPECT_EQ(v.program ? int{*v.program} : -1, want[i].program);
        EXPECT_EQ(v.notes, 1u);
        EXPECT_EQ(v.lowest, want[i].lowest);
        EXPECT_EQ(v.highest, want[i].highest);
        EXPECT_NEAR(v.topSeconds, want[i].topSeconds, 1e-9);
    }
    const std::string text = midiReportText(r, "band.mid");
    EXPECT_NE(text.find("    1 Flute                  1 Flute                            1 E5-E5     50%\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("drums"), std::string::npos);
    EXPECT_NE(text.find("The highest voice is most often track 1, channel 1 (50% of the time): "
                        "song.channel = 1 plays it alone.\n"),
              std::string::npos)
        << text;
}

TEST(MidiReport, NamesInstrumentsAndKeysAsAuthorsKnowThem) {
    EXPECT_STREQ(generalMidiName(0), "Acoustic Grand Piano");
    EXPECT_STREQ(generalMidiName(73), "Flute");
    EXPECT_STREQ(generalMidiName(127), "Gunshot");
    EXPECT_EQ(keyName(60), "C4");
    EXPECT_EQ(keyName(69), "A4");
    EXPECT_EQ(keyName(0), "C-1");
    EXPECT_EQ(errorOf([] { reportMidi(std::vector<uint8_t>{'R', 'I', 'F', 'F'}); }),
              "byte 0: not a standard MIDI file (no MThd header)");
}

}  // namespace
}  // namespace intro::authoring
