// How fast a whole run records: the showcase intro, a key at 57 s, its exit
// fade and the 2 s hold of the final screen (60 s of emulated time), into each
// format at its default size, as `introplay --headless --record` records it.
// Real time over host time is "x_real_time"; "peak_RSS_MB", the process's
// peak, is given only for the first format a process records.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "host/record/record_settings.h"
#include "support/showcase_recording.h"

namespace {

namespace rec = host::record;

void recordShowcase(benchmark::State& state, const char* name) {
    // RECORD_BENCH_KEEP=DIR keeps the files there, to look at.
    const char* keep = std::getenv("RECORD_BENCH_KEEP");
    const auto dir = keep ? std::filesystem::path(keep)
                          : std::filesystem::temp_directory_path() /
                                ("record_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::filesystem::path file = dir / name;
    uint64_t emulatedNs = 0;
    for (auto _ : state) {
        ShowcaseRecording recording(rec::defaultRecordSettings(file), 57'000'000'000);
        recording.run();
        emulatedNs = recording.recording().recordedNs();
    }
    state.counters["x_real_time"] = benchmark::Counter(
        static_cast<double>(emulatedNs) * 1e-9 * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate);
    state.counters["MB"] = static_cast<double>(std::filesystem::file_size(file)) / 1e6;
    // The process's high-water mark is this format's peak only when it is
    // the first recording the process makes: run one format a process
    // (--benchmark_filter=recordShowcase/mp4) for each format's figure.
    static bool recordedBefore = false;
    if (!recordedBefore) {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        state.counters["peak_RSS_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    }
    recordedBefore = true;
    if (!keep) std::filesystem::remove_all(dir);
}

}  // namespace

#define RECORD_BENCH(format, file)                  \
    BENCHMARK_CAPTURE(recordShowcase, format, file) \
        ->Unit(benchmark::kSecond)                  \
        ->UseRealTime()                             \
        ->Iterations(1)

RECORD_BENCH(mp4, "showcase.mp4");
RECORD_BENCH(gif, "showcase.gif");
RECORD_BENCH(webm, "showcase.webm");
RECORD_BENCH(mkv, "showcase.mkv");
RECORD_BENCH(apng, "showcase.png");
