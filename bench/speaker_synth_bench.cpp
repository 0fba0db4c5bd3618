// Rendering cost of the speaker synthesiser: a minute of a busy tune rendered
// per display refresh as the window front end does, and the worst case of a
// minute of the highest note.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "pc/speaker_synth.h"

namespace {

constexpr uint64_t kMs = 1'000'000;
constexpr uint64_t kMinute = 60'000 * kMs;

struct Change {
    uint64_t ns;
    uint8_t gate;
    uint16_t divisor;
};

// A note on every BIOS tick across the whole range of a song, half of them
// articulated (silent for the second half of the tick).
std::vector<Change> busyTune() {
    const uint32_t base[9] = {33, 65, 131, 262, 523, 1047, 2093, 4186, 8372};
    const uint32_t ratio[12] = {10000, 10594, 11224, 11892, 12599, 13348,
                                14142, 14983, 15874, 16817, 17817, 18877};
    std::vector<Change> changes;
    uint32_t seed = 1;
    const uint64_t tickNs = 54'925'493;  // 65,536 / 1,193,180 s
    for (uint64_t t = 0; t < kMinute; t += tickNs) {
        seed = seed * 1664525u + 1013904223u;
        const uint32_t hz = ratio[seed % 12] * base[(seed >> 8) % 9] / 10000;
        changes.push_back({t, 3, static_cast<uint16_t>(1193180 / hz)});
        if (seed & 0x10000)
            changes.push_back({t + tickNs / 2, 0, static_cast<uint16_t>(1193180 / hz)});
    }
    return changes;
}

void render(benchmark::State& state, const std::vector<Change>& changes) {
    std::vector<int16_t> out;
    out.reserve(60 * 48000 + 48000);
    for (auto _ : state) {
        out.clear();
        pc::SpeakerSynth synth;
        size_t given = 0;
        for (uint64_t k = 1;; ++k) {
            const uint64_t to = std::min<uint64_t>(
                kMinute, k * 359'200'000'000'000ull / 25'175'000);  // each refresh
            while (given < changes.size() && changes[given].ns < to) {
                synth.change(changes[given].ns, changes[given].gate, changes[given].divisor);
                ++given;
            }
            synth.renderUntil(to, out);
            if (to == kMinute) break;
        }
        benchmark::DoNotOptimize(out.data());
    }
    // Emulated seconds rendered per second of host time.
    state.counters["realtime_x"] = benchmark::Counter(
        60.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_SpeakerSynthBusyTuneMinute(benchmark::State& state) { render(state, busyTune()); }
BENCHMARK(BM_SpeakerSynthBusyTuneMinute)->Unit(benchmark::kMillisecond);

void BM_SpeakerSynthHighestNoteMinute(benchmark::State& state) { render(state, {{0, 3, 75}}); }
BENCHMARK(BM_SpeakerSynthHighestNoteMinute)->Unit(benchmark::kMillisecond);

void BM_SpeakerSynthSilentMinute(benchmark::State& state) { render(state, {}); }
BENCHMARK(BM_SpeakerSynthSilentMinute)->Unit(benchmark::kMillisecond);

}  // namespace
