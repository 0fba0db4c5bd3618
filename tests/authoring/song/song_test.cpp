#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "authoring/common/input_error.h"
#include "authoring/song/limit.h"
#include "authoring/song/midi.h"
#include "authoring/song/mml.h"
#include "authoring/song/note_list.h"
#include "image/default_image.h"
#include "support/input_error_of.h"
#include "support/midi_file.h"

namespace intro::authoring {
namespace {

using test_midi::MidiFile;

NoteEvent tone(unsigned octave, unsigned semitone, unsigned articulation, unsigned ticks) {
    return toneEvent(octave, semitone, articulation, ticks);
}
NoteEvent rest(unsigned ticks) { return restEvent(ticks); }

struct MmlCase {
    const char* mml;
    std::vector<NoteEvent> events;
};

// One tick is 65,536 / 1,193,180 s: a quarter at 120 is 9.10 ticks, an eighth
// 4.55, so a run of eighths alternates 5 and 4 ticks and keeps its tempo.
TEST(Mml, PhrasesGiveTheirExactNoteEvents) {
    const std::vector<MmlCase> cases = {
        {"A", {tone(3, 9, kNormal, 9)}},
        {"o4 c d e", {tone(3, 0, 1, 9), tone(3, 2, 1, 9), tone(3, 4, 1, 9)}},
        {"L8 CCCC", {tone(3, 0, 1, 5), tone(3, 0, 1, 4), tone(3, 0, 1, 5), tone(3, 0, 1, 4)}},
        {"ML C MS C MN C", {tone(3, 0, kLegato, 9), tone(3, 0, kStaccato, 9), tone(3, 0, kNormal, 9)}},
        {"C# D- E+ B# C-", {tone(3, 1, 1, 9), tone(3, 1, 1, 9), tone(3, 5, 1, 9), tone(4, 0, 1, 9),
                            tone(2, 11, 1, 10)}},
        {"O1 C O9 B O4 > C < < C", {tone(0, 0, 1, 9), tone(8, 11, 1, 9), tone(4, 0, 1, 9), tone(2, 0, 1, 9)}},
        {"C4. C4..", {tone(3, 0, 1, 14), tone(3, 0, 1, 16)}},  // 13.65 and then 29.58 ticks
        {"P4 R8 L2 P C", {rest(9), rest(5), rest(18), tone(3, 0, 1, 18)}},
        {"N49 N0 N58", {tone(3, 0, 1, 9), rest(9), tone(3, 9, 1, 9)}},
        {"T60 C T240 C", {tone(3, 0, 1, 18), tone(3, 0, 1, 5)}},
        // Notes shorter than a tick take one each; the song catches up later.
        {"T255 L64 CCC L4 C", {tone(3, 0, 1, 1), tone(3, 0, 1, 1), tone(3, 0, 1, 1), tone(3, 0, 1, 2)}},
        // 272.6 ticks: the sounding 9/10 as tones of articulation 0, then the rest.
        {"T32 L1 C........", {tone(3, 0, 0, 245), rest(28)}},
        {"T32 L1 ML C........", {tone(3, 0, 0, 255), tone(3, 0, 0, 18)}},
        {"T32 L1 P........", {rest(255), rest(18)}},
        {"MF MB C ; ' a comment C\n C", {tone(3, 0, 1, 9), tone(3, 0, 1, 9)}},
        {"", {}},
    };
    for (const MmlCase& c : cases) {
        EXPECT_EQ(parseMml(c.mml), c.events) << c.mml;
    }
}

TEST(Mml, LongSongsKeepTheirTempo) {
    // 1,000 eighths at 120 last 250 s: 4,551.6 ticks, whatever each note got.
    const std::vector<NoteEvent> events = parseMml("L8" + std::string(1000, 'C'));
    unsigned ticks = 0;
    for (const NoteEvent& e : events) ticks += e.length / 48;
    EXPECT_EQ(ticks, 4552u);
}

TEST(Mml, BadInputIsOneLineWithItsPlace) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"CDQ", "line 1, column 3: unknown MML command 'Q'"},
        {"C\n  X", "line 2, column 3: unknown MML command 'X'"},
        {"T20 C", "line 1, column 2: T 20 is outside 32 to 255"},
        {"O0", "line 1, column 2: O 0 is outside 1 to 9"},
        {"C65", "line 1, column 2: length 65 is outside 1 to 64"},
        {"O9 B#", "line 1, column 4: the note is outside the speaker's range, O1 C to O9 B"},
        {"N5", "line 1, column 1: N 5 lies in O0, below the speaker's range"},
        {"MZ", "line 1, column 1: unknown MML command MZ"},
        {"L", "line 1, column 2: L needs a number"},
        {"C.........", "line 1, column 10: more than 8 dots"},
    };
    for (const auto& [mml, message] : cases) EXPECT_EQ(errorOf([&] { parseMml(mml); }), message) << mml;
}

TEST(Mml, AnImageHoldsAtMost2491Notes) {
    EXPECT_EQ(parseMml("T255 L64 " + std::string(kMaxSongNotes, 'C')).size(), kMaxSongNotes);
    EXPECT_EQ(errorOf([] { parseMml("T255 L64 " + std::string(kMaxSongNotes + 1, 'C')); }),
              "line 1, column 2501: the song passes 2,491 notes here, the most an image holds (song.max_notes = "
              "2491 ends it there)");
    // Cut short on purpose: the text after the cut is not read.
    EXPECT_EQ(parseMml("T255 L64 " + std::string(3000, 'C') + " Q", 100).size(), 100u);
}

TEST(Midi, OneTrackWithATempoChange) {
    // Quarters at 96 a quarter: A4 at 120 a minute (9.1 ticks), then, after
    // the tempo halves, C4 for a second (18.2): ends at 9.1 and 27.3.
    MidiFile f(0, 96);
    f.track().on(0, 69).off(96, 69).tempo(0, 1000000).on(0, 60).off(96, 60);
    EXPECT_EQ(parseMidi(f.bytes()).events, (std::vector<NoteEvent>{tone(3, 9, 0, 9), tone(3, 0, 0, 18)}));
}

TEST(Midi, GapsRunningStatusAndSilentNoteOns) {
    // A leading eighth of silence, running status, a note-on of velocity 0 as
    // the release, a drum on channel 10 left out, and the silence up to the
    // track's end kept so that the song loops in time.
    MidiFile f(0, 96);
    f.track()
        .on(48, 72)
        .event(48, {72, 0})
        .event(0, {0x99, 36, 100})
        .on(48, 74)
        .off(48, 74)
        .event(96, {0xFF, 0x01, 1, 'x'});
    EXPECT_EQ(parseMidi(f.bytes()).events,
              (std::vector<NoteEvent>{rest(5), tone(4, 0, 0, 4), rest(5), tone(4, 2, 0, 4), rest(9)}));
    MidiOptions drums;
    drums.percussion = true;
    // The drum, never released, fills the melody's gaps.
    EXPECT_EQ(parseMidi(f.bytes(), drums).events,
              (std::vector<NoteEvent>{rest(5), tone(4, 0, 0, 4), tone(1, 0, 0, 5), tone(4, 2, 0, 4), tone(1, 0, 0, 9)}));
}

TEST(Midi, HighestVoiceOverAllTracksOrOneTrack) {
    MidiFile f(1, 96);
    f.track().tempo(0, 500000);
    f.track().on(0, 60).off(192, 60);  // C4 for a half
    f.track().on(48, 64).off(48, 64);  // E4 over its second eighth
    EXPECT_EQ(parseMidi(f.bytes()).events,
              (std::vector<NoteEvent>{tone(3, 0, 0, 5), tone(3, 4, 0, 4), tone(3, 0, 0, 9)}));
    MidiOptions only;
    only.track = 2;
    EXPECT_EQ(parseMidi(f.bytes(), only).events, (std::vector<NoteEvent>{tone(3, 0, 0, 18)}));
    only.track = 3;
    EXPECT_EQ(parseMidi(f.bytes(), only).events, (std::vector<NoteEvent>{rest(5), tone(3, 4, 0, 4), rest(9)}));
}

// A C major chord held for a half (18.2 ticks at 120) on channel 1 and a
// melody note on channel 2: the top voice, the chord as an arpeggio of a
// tick a note from its lowest key, one channel alone, transposed.
TEST(Midi, ChordsChannelsAndTransposition) {
    MidiFile f(0, 96);
    f.track().on(0, 60, 0).on(0, 64, 0).on(0, 67, 0).off(192, 60, 0).off(0, 64, 0).off(0, 67, 0);
    f.on(0, 72, 1).off(96, 72, 1);
    const MidiSong top = parseMidi(f.bytes());
    EXPECT_EQ(top.events, (std::vector<NoteEvent>{tone(3, 7, 0, 18), tone(4, 0, 0, 9)}));
    ASSERT_EQ(top.warnings.size(), 1u);
    EXPECT_EQ(top.warnings[0],
              "2 of 4 notes are never heard: a higher note sounds over them, or they are shorter than a timer "
              "tick (song.chords = \"arpeggio\" plays the notes of a chord in turn)");

    MidiOptions arpeggio;
    arpeggio.chords = MidiChords::Arpeggio;
    std::vector<NoteEvent> want;
    for (unsigned i = 0; i < 18; ++i) want.push_back(tone(3, std::array{0u, 4u, 7u}[i % 3], 0, 1));
    want.push_back(tone(4, 0, 0, 9));
    const MidiSong arpeggiated = parseMidi(f.bytes(), arpeggio);
    EXPECT_EQ(arpeggiated.events, want);
    EXPECT_TRUE(arpeggiated.warnings.empty());

    MidiOptions second;
    second.channel = 2;
    second.transpose = 12;
    EXPECT_EQ(parseMidi(f.bytes(), second).events, (std::vector<NoteEvent>{rest(18), tone(5, 0, 0, 9)}));
    second.channel = 3;
    EXPECT_EQ(errorOf([&] { parseMidi(f.bytes(), second); }), "the file on channel 3 has no notes");
    second.channel = 0;
    second.transpose = -60;  // below C1: moved up by octaves
    EXPECT_EQ(parseMidi(f.bytes(), second).events.front(), tone(0, 7, 0, 18));
}

TEST(Midi, AKeyStruckAgainSoundsAgainAndLowKeysMoveUp) {
    MidiFile f(0, 96);
    f.track().on(0, 12).off(96, 12).on(0, 12).off(96, 12);  // C0, twice
    const MidiSong song = parseMidi(f.bytes());
    EXPECT_EQ(song.events, (std::vector<NoteEvent>{tone(0, 0, 0, 9), tone(0, 0, 0, 9)}));
    EXPECT_EQ(song.warnings.size(), 1u);
}

TEST(Midi, BadFilesAreOneLineWithTheirPlace) {
    MidiFile good(0, 96);
    good.track().on(0, 69).off(96, 69);
    std::vector<uint8_t> truncated = good.bytes();
    truncated.resize(truncated.size() - 3);
    std::vector<uint8_t> format2 = good.bytes();
    format2[9] = 2;
    std::vector<uint8_t> badMagic = good.bytes();
    badMagic[0] = 'X';
    MidiFile silent(0, 96);
    silent.track().tempo(0, 400000);
    std::vector<uint8_t> cutHeader = good.bytes();
    cutHeader.resize(16);

    const std::vector<std::pair<std::vector<uint8_t>, std::string>> cases = {
        {truncated, "byte 14: the file ends inside track 1 (12 bytes announced, 9 there)"},
        {format2, "byte 8: MIDI format 2; only formats 0 and 1 are read"},
        {badMagic, "byte 0: not a standard MIDI file (no MThd header)"},
        {silent.bytes(), "the file has no notes"},
        {cutHeader, "byte 14: the file ends inside the header of track 1"},
        {{}, "byte 0: not a standard MIDI file (no MThd header)"},
    };
    for (const auto& [bytes, message] : cases) EXPECT_EQ(errorOf([&] { parseMidi(bytes); }), message);

    MidiOptions missing;
    missing.track = 4;
    EXPECT_EQ(errorOf([&] { parseMidi(good.bytes(), missing); }), "track 4 asked for; the file has 1");
}

// A song of more notes than an image holds says how many it needs and where
// to cut it; cut there, it fits.
TEST(SongLimit, ALongSongSaysHowToCutIt) {
    MidiFile f(0, 96);
    f.track();
    // C, a rest, D: three events of a sixteenth (0.125 s) each, 1,300 times.
    for (int i = 0; i < 1300; ++i) f.on(0, 60).off(24, 60).on(24, 62).off(24, 62);
    const MidiSong song = parseMidi(f.bytes());
    EXPECT_EQ(song.events.size(), 3900u);
    EXPECT_EQ(errorOf([&] { limitSong(song.events, std::nullopt, 0.0); }),
              "the song needs 3,900 notes and rests (487.5 s); an image holds 2,491, which play for 311.3 s: cut "
              "it there with song.max_notes = 2491 or song.end = 311.3");
    EXPECT_EQ(errorOf([&] { limitSong(song.events, std::nullopt, std::nullopt); }),
              "the song needs 3,900 notes and rests (487.5 s); an image holds 2,491, which play for 311.3 s: cut "
              "it there with song.max_notes = 2491");

    const LimitedSong cut = limitSong(song.events, 2491, 0.0);
    EXPECT_EQ(cut.events.size(), 2491u);
    EXPECT_EQ(cut.note, "the song is cut after 2,491 of its 3,900 notes and rests (song.max_notes), at 311.3 s");
    MidiOptions until;
    until.end = 311.3;
    EXPECT_LE(parseMidi(f.bytes(), until).events.size(), kMaxSongNotes);
    until.start = 100.0;
    until.end = 110.0;
    EXPECT_EQ(parseMidi(f.bytes(), until).events.size(), 80u);  // ten seconds of 0.125 s events
}

TEST(NoteList, HoldsEveryEventExactlyThroughTextAndImage) {
    NoteList list;
    list.header[0] = 0x12;
    list.header[33] = 0xFE;
    list.events = {tone(3, 9, 1, 9), rest(255), {0xFF, 0xEA, 65535}, {9, 0x0F, 7}};
    const std::string text = formatNoteList(list);
    const NoteList back = parseNoteList(text);
    EXPECT_EQ(back.header, list.header);
    EXPECT_EQ(back.events, list.events);

    IntroImage image = makeDefaultImage();
    writeSong(image, list);
    const NoteList fromImage = readSong(image);
    EXPECT_EQ(fromImage.header, list.header);
    EXPECT_EQ(fromImage.events, list.events);
    EXPECT_NE(text.find("3 a1 432  # A4 a1, 9 ticks"), std::string::npos) << text;
}

TEST(NoteList, BadLinesNameTheirPlace) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"3 a1", "line 1, column 1: a note line holds octave, pitch and length; this one has 2 fields"},
        {"# c\n3 a 432", "line 2, column 3: 'a' is not a pitch of two hex digits"},
        {"3 a1 70000", "line 1, column 6: '70000' is not a length 0 to 65535"},
        {"x a1 1", "line 1, column 1: 'x' is not an octave 0 to 255"},
        {"3 a1 1\nheader 00", "line 2, column 1: the header line must come once, before the notes"},
    };
    for (const auto& [text, message] : cases) EXPECT_EQ(errorOf([&] { parseNoteList(text); }), message);
    std::string tooMany;
    for (size_t i = 0; i <= kMaxSongNotes; ++i) tooMany += "3 a1 48\n";
    EXPECT_EQ(errorOf([&] { parseNoteList(tooMany); }), "line 2492, column 1: more than 2,491 notes, the most an image holds");
}

}  // namespace
}  // namespace intro::authoring
