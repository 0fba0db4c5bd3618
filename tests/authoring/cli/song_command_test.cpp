// introbuild song: the report on standard output, and --wav the song alone
// as the speaker plays it, with the manifest's choice of voice when given a
// project.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "support/file_bytes.h"
#include "support/introbuild_project.h"
#include "support/midi_file.h"

namespace intro::authoring {
namespace {

// A4 on channel 1 for a second, then C5; under both, channel 2 holds A3 for
// the two seconds.
std::vector<uint8_t> duet() {
    test_midi::MidiFile f(0, 96);
    f.track().on(0, 69).on(0, 57, 1).off(192, 69).on(0, 72).off(192, 72).off(0, 57, 1);
    return f.bytes();
}

struct Wav {
    uint32_t rate = 0;
    uint16_t channels = 0;
    std::vector<int16_t> samples;
    // Rising zero crossings a second between two times: the tone's pitch.
    double pitch(double from, double to) const {
        size_t rises = 0;
        const auto a = static_cast<size_t>(from * rate), b = static_cast<size_t>(to * rate);
        for (size_t i = a + 1; i < b && i < samples.size(); ++i) rises += samples[i - 1] < 0 && samples[i] >= 0;
        return static_cast<double>(rises) / (to - from);
    }
};

Wav readWav(const std::string& bytes) {
    Wav w;
    if (bytes.size() < 44) return w;
    std::memcpy(&w.channels, bytes.data() + 22, 2);
    std::memcpy(&w.rate, bytes.data() + 24, 4);
    w.samples.resize((bytes.size() - 44) / 2);
    std::memcpy(w.samples.data(), bytes.data() + 44, w.samples.size() * 2);
    return w;
}

TEST_F(Project, SongReportsTheVoicesAndRendersTheSongAsTheSpeakerPlaysIt) {
    write("duet.mid", duet());
    const CommandRun run = introbuild({"song", path("duet.mid"), "--wav", path("duet.wav")});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> lines = linesOf(run.out);
    ASSERT_EQ(lines.size(), 6u) << run.out;
    EXPECT_EQ(lines[0], path("duet.mid") + ": MIDI format 0, 1 track, 2.0 s");
    EXPECT_NE(lines[2].find(" 1 (no program: piano)"), std::string::npos) << lines[2];
    EXPECT_NE(lines[2].find("2 A4-C5     100%"), std::string::npos) << lines[2];
    EXPECT_NE(lines[3].find("1 A3-A3     0%"), std::string::npos) << lines[3];
    EXPECT_EQ(lines[5], path("duet.mid") + ": the speaker plays 2 notes and rests, 2.0 s");

    const Wav wav = readWav(test_files::slurp(path("duet.wav")));
    EXPECT_EQ(wav.rate, 48000u);
    EXPECT_EQ(wav.channels, 1u);
    EXPECT_NEAR(static_cast<double>(wav.samples.size()) / 48000, 2.2, 0.05);
    EXPECT_NEAR(wav.pitch(0.2, 0.9), 440, 4);
    EXPECT_NEAR(wav.pitch(1.2, 1.9), 523.3, 4);

    // A project's song with its own settings: channel 2 alone is the low A.
    write("manifest.toml", "[song]\nmidi = \"duet.mid\"\nchannel = 2\n");
    const CommandRun project = introbuild({"song", dir_.string(), "--wav", path("low.wav")});
    ASSERT_EQ(project.status, 0) << project.err;
    EXPECT_NEAR(readWav(test_files::slurp(path("low.wav"))).pitch(0.2, 1.9), 220, 3);

    const CommandRun bad = introbuild({"song", path("manifest.toml"), "--wav", path("manifest.toml")});
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(linesOf(bad.err).size(), 1u) << bad.err;
    write("tune.txt", "C D E");
    EXPECT_EQ(introbuild({"song", path("tune.txt")}).err,
              path("tune.txt") +
                  ": a song is .mml, .mid, .midi or .notes (or name it as song.mml, song.midi or "
                  "song.notes)\n");
}

}  // namespace
}  // namespace intro::authoring
