// How fast a whole run records: the showcase intro, a key at 57 s, its exit
// fade and the 2 s hold of the final screen (60 s of emulated time), into each
// format at its default size. Real time over host time is "x_real_time".
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "core/run_intro.h"
#include "host/image_files.h"
#include "host/record/record_format.h"
#include "host/record/recording.h"
#include "host/record/run_recording.h"
#include "host/text_screen.h"
#include "machine/player.h"

#ifndef INTRO_BINARY_DIR
#define INTRO_BINARY_DIR "."
#endif

namespace {

namespace rec = host::record;

class Feed : public pc::Observer {
   public:
    explicit Feed(rec::RunRecording& recording) : recording_(recording) {}
    void onRefresh(uint64_t t, uint64_t index) override { recording_.onRefresh(t, index); }
    void onSpeaker(uint64_t t, uint8_t gate, uint16_t divisor) override {
        recording_.onSpeaker(t, gate, divisor);
    }

   private:
    rec::RunRecording& recording_;
};

void recordShowcase(benchmark::State& state, const char* name) {
    // RECORD_BENCH_KEEP=DIR keeps the files there, to look at.
    const char* keep = std::getenv("RECORD_BENCH_KEEP");
    const auto dir = keep ? std::filesystem::path(keep)
                          : std::filesystem::temp_directory_path() /
                                ("record_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::filesystem::path file = dir / name;
    const intro::IntroImage image = host::loadImageFile(INTRO_BINARY_DIR "/examples/showcase.img");
    const host::DosScreen screen = host::defaultDosScreen();
    uint64_t emulatedNs = 0;
    for (auto _ : state) {
        rec::RecordSettings settings;
        settings.file = file;
        settings.format = rec::recordFormatFor(file);
        settings.size = rec::defaultRecordSize(settings.format);
        pc::PcModel model;
        rec::RunRecording recording(model, rec::openRecording(settings), rec::kDefaultTailNs);
        Feed feed(recording);
        model.setObserver(&feed);
        model.loadTextScreen(screen.characters, screen.cursorRow, screen.cursorColumn);
        model.scheduleKey(57'000'000'000);
        intro::IntroImage played = image;
        intro::Player player{played, model};
        bool ended = false;
        try {
            intro::runIntro(player);
        } catch (const pc::ProcessEnded&) {
            ended = true;
        }
        model.setObserver(nullptr);
        recording.finish(model.now(), ended);
        emulatedNs = recording.recordedNs();
    }
    state.counters["x_real_time"] = benchmark::Counter(
        static_cast<double>(emulatedNs) * 1e-9 * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate);
    state.counters["MB"] = static_cast<double>(std::filesystem::file_size(file)) / 1e6;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_RSS_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    if (!keep) std::filesystem::remove_all(dir);
}

}  // namespace

BENCHMARK_CAPTURE(recordShowcase, mp4, "showcase.mp4")
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(recordShowcase, gif, "showcase.gif")
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(recordShowcase, webm, "showcase.webm")
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(recordShowcase, mkv, "showcase.mkv")
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(recordShowcase, apng, "showcase.png")
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);
