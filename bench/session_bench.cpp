// What playing a run a slice at a time costs: a minute of the built-in intro
// through the Session in one slice, and a slice a refresh as the window and
// the web page play it (two switches of stack each).
#include <benchmark/benchmark.h>

#include "host/run/session.h"
#include "host/run/text_screen.h"
#include "image/default_image.h"

namespace {

constexpr uint64_t kMinuteNs = 60'000'000'000ull;

void BM_SessionOneSlice(benchmark::State& state) {
    const intro::IntroImage image = intro::makeDefaultImage();
    for (auto _ : state) {
        host::Session session(image, host::defaultDosScreen());
        session.runUntil(kMinuteNs);
        benchmark::DoNotOptimize(session.now());
    }
}

void BM_SessionSliceARefresh(benchmark::State& state) {
    const intro::IntroImage image = intro::makeDefaultImage();
    uint64_t slices = 0;
    for (auto _ : state) {
        host::Session session(image, host::defaultDosScreen());
        while (session.now() < kMinuteNs) {
            session.runUntil(session.nextPictureNs());
            ++slices;
        }
    }
    state.counters["slices_per_s"] = benchmark::Counter(static_cast<double>(slices), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_SessionOneSlice)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SessionSliceARefresh)->Unit(benchmark::kMillisecond);

}  // namespace
