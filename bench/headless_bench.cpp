// How fast the engine plays on the PC model, headless: emulated refreshes per
// second of host time and emulated time over host time, with no output, with
// every refresh's picture drawn (and looked at, as the window does), and with
// the busiest palette cycling an image can ask for.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "core/run_intro.h"
#include "image/default_image.h"
#include "image/layout.h"
#include "pc/pc_model.h"

namespace {

using namespace intro;
using namespace intro::layout;

// Coloured text on a bouncing band over the picture, two cycling slots.
IntroImage benchImage() {
    IntroImage image = makeDefaultImage();
    const std::string script =
        "[Tw 0][Ti 1,32][Cc 1,32,71,1,3]Coloured text on a bouncing band, "
        "[Tg 2,40,41,42,43,44,45,46,47]eight colours across each glyph, "
        "[Tf 2][Ts 1]a taller font at the same speed ... [END]";
    std::memcpy(image.bytes(kScriptText, script.size()).data(), script.data(), script.size());
    return image;
}

class RefreshCounter : public pc::Observer {
   public:
    RefreshCounter(pc::PcModel& model, bool render) : model_(model), render_(render) {}
    bool wantsPicture(uint64_t) override { return render_; }
    void onRefresh(uint64_t, uint64_t) override {
        ++refreshes;
        if (render_) benchmark::DoNotOptimize(model_.picture().pixels.data());
    }
    uint64_t refreshes = 0;

   private:
    pc::PcModel& model_;
    bool render_;
};

// The busiest the intro can be: all sixteen cycling slots step on every
// frame, each over 120 entries, turning alternately down and up.
IntroImage busiestImage() {
    IntroImage image = benchImage();
    for (unsigned s = 0; s < kCycleSlots; ++s) {
        kCycleFirst.set(image, s, static_cast<uint8_t>(8 * s));
        kCycleLast.set(image, s, static_cast<uint8_t>(8 * s + 119));
        kCycleDelay.set(image, s, 0);
        kCycleDirection.set(image, s, static_cast<uint8_t>(s & 1));
    }
    return image;
}

void playFor(benchmark::State& state, const IntroImage& source, bool render) {
    const uint64_t emulatedNs = 60'000'000'000ull;  // one minute of the intro
    uint64_t refreshes = 0;
    for (auto _ : state) {
        IntroImage image = source;
        pc::PcModel model;
        RefreshCounter counter(model, render);
        model.setObserver(&counter);
        model.stopAt(emulatedNs);
        Player player{image, model};
        try {
            runIntro(player);
        } catch (const pc::RunStopped&) {
        } catch (const pc::ProcessEnded&) {
        }
        refreshes += counter.refreshes;
    }
    state.counters["refreshes_per_s"] =
        benchmark::Counter(static_cast<double>(refreshes), benchmark::Counter::kIsRate);
    // Emulated time over host time.
    state.counters["realtime_x"] = benchmark::Counter(
        static_cast<double>(emulatedNs) / 1e9 * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate);
}

void BM_HeadlessNoOutput(benchmark::State& state) { playFor(state, benchImage(), false); }
void BM_HeadlessFrameEveryRefresh(benchmark::State& state) { playFor(state, benchImage(), true); }
void BM_HeadlessBusiestCycling(benchmark::State& state) { playFor(state, busiestImage(), false); }

BENCHMARK(BM_HeadlessNoOutput)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeadlessFrameEveryRefresh)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeadlessBusiestCycling)->Unit(benchmark::kMillisecond);

}  // namespace
