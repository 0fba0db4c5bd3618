// A multi-track MIDI file with a tempo change, a melody, chords (one of them
// above the melody), a bass and drums, built with the defaults: the build
// says what it left out, and the speaker plays the top voice of the rest,
// note for note and in time (read back from the events log).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"
#include "support/midi_file.h"

namespace {

using namespace e2e;

struct Note {
    uint32_t start, end;  // ticks, 96 a quarter
    uint8_t key, channel;
};

// 120 a minute for two bars, then 150.
double secondsAt(uint32_t tick) {
    constexpr uint32_t change = 768;
    return tick <= change ? tick * 0.5 / 96 : change * 0.5 / 96 + (tick - change) * 0.4 / 96;
}

std::vector<Note> song() {
    std::vector<Note> notes;
    const uint8_t melody[] = {72, 74, 76, 77, 79, 77, 76, 74};
    for (uint32_t i = 0; i < 8; ++i) notes.push_back({i * 96, i * 96 + 96, melody[i], 0});
    notes.push_back({768, 960, 76, 0});  // under the high chord: never heard
    notes.push_back({960, 1152, 79, 0});
    const std::vector<std::pair<uint32_t, std::vector<uint8_t>>> chords = {
        {0, {60, 64, 67}}, {384, {65, 69, 72}}, {768, {81, 84, 88}}, {960, {55, 59, 62}}};
    for (const auto& [start, keys] : chords)
        for (const uint8_t k : keys)
            notes.push_back({start, start + (start < 768 ? 384u : 192u), k, 1});
    for (uint32_t t = 0; t < 1152; t += 192) notes.push_back({t, t + 192, 36, 2});  // bass
    for (uint32_t t = 0; t < 1152; t += 96)
        notes.push_back({t, t + 24, 81, 9});  // drums, above it all
    return notes;
}

std::vector<uint8_t> midiOf(const std::vector<Note>& notes) {
    test_midi::MidiFile f(1, 96);
    f.track().tempo(0, 500000).tempo(768, 400000);
    for (const uint8_t channel : {uint8_t{0}, uint8_t{1}, uint8_t{2}, uint8_t{9}}) {
        // One track a channel, its events in time order.
        std::vector<std::tuple<uint32_t, bool, uint8_t>> events;
        for (const Note& n : notes) {
            if (n.channel != channel) continue;
            events.emplace_back(n.start, true, n.key);
            events.emplace_back(n.end, false, n.key);
        }
        std::stable_sort(events.begin(), events.end(), [](const auto& a, const auto& b) {
            return std::get<0>(a) != std::get<0>(b) ? std::get<0>(a) < std::get<0>(b)
                                                    : !std::get<1>(a);
        });
        f.track();
        uint32_t at = 0;
        for (const auto& [tick, on, key] : events) {
            if (on)
                f.on(tick - at, key, channel);
            else
                f.off(tick - at, key, channel);
            at = tick;
        }
    }
    return f.bytes();
}

// The top voice without the drums: at each change, the highest key sounding.
std::vector<std::pair<double, int>> topVoice(const std::vector<Note>& notes) {
    std::vector<uint32_t> times;
    for (const Note& n : notes) times.insert(times.end(), {n.start, n.end});
    std::sort(times.begin(), times.end());
    times.erase(std::unique(times.begin(), times.end()), times.end());
    std::vector<std::pair<double, int>> out;
    for (const uint32_t t : times) {
        int top = -1;
        for (const Note& n : notes)
            if (n.channel != 9 && n.start <= t && t < n.end) top = std::max(top, int(n.key));
        if (top >= 0 && (out.empty() || out.back().second != top))
            out.emplace_back(secondsAt(t), top);
    }
    return out;
}

// The key the speaker sounds at a channel 2 divisor: C1 (32.70 Hz) is key 24.
int keyOf(double divisor) {
    return 24 + int(std::lround(12 * std::log2(1193180.0 / divisor / 32.7032)));
}

TEST_F(IntroplayTest, AMultiTrackMidiSongPlaysItsTopVoice) {
    const std::vector<Note> notes = song();
    const std::vector<uint8_t> midi = midiOf(notes);
    std::ofstream(path("song.mid"), std::ios::binary)
        .write(reinterpret_cast<const char*>(midi.data()),
               static_cast<std::streamsize>(midi.size()));
    std::ofstream(path("script.txt")) << "[M 1]Music!\n";
    std::ofstream(path("manifest.toml"))
        << "script = \"script.txt\"\n[song]\nmidi = \"song.mid\"\n";
    const std::string command =
        "cd '" + dir_.string() +
        "' && '" INTRO_BINARY_DIR
        "/introbuild' build manifest.toml -o song.img 2>build.err >build.out";
    ASSERT_EQ(std::system(command.c_str()), 0) << slurp(path("build.err"));
    // Of the 28 pitched notes, the chords' and the bass's under the melody
    // and the melody's under the high chord are never heard.
    EXPECT_EQ(slurp(path("build.err")),
              "song.mid: note: 18 of 28 notes are never heard: a higher note sounds over them, or "
              "they are shorter "
              "than a timer tick (song.chords = \"arpeggio\" plays the notes of a chord in turn)\n"
              "song.mid: note: channel 10 (drums): 12 notes left out (song.percussion = true keeps "
              "them)\n");

    const Result r = run("song.img --headless --until 10 --events events.jsonl");
    ASSERT_EQ(r.status, 0) << r.err;
    // Each tone as the speaker starts it: the gate open, a new divisor.
    std::vector<std::pair<double, int>> played;
    int lastDivisor = -1, lastGate = 0;
    for (const std::string& line : lines(slurp(path("events.jsonl")))) {
        if (line.find("\"type\": \"speaker\"") == std::string::npos) continue;
        const double t = std::stod(line.substr(line.find("\"t\": ") + 5));
        const int gate = std::stoi(line.substr(line.find("\"gate\": ") + 8));
        const int divisor = std::stoi(line.substr(line.find("\"divisor\": ") + 11));
        if (gate == 3 && (divisor != lastDivisor || lastGate != 3))
            played.emplace_back(t, keyOf(divisor));
        lastDivisor = divisor;
        lastGate = gate;
    }
    const auto want = topVoice(notes);
    ASSERT_EQ(want.size(), 10u);
    ASSERT_GE(played.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(played[i].second, want[i].second);
        // In time, to within a timer tick of where the file puts it.
        EXPECT_NEAR(played[i].first - played[0].first, want[i].first - want[0].first, 0.056);
    }
}

}  // namespace
