// The window front end: the intro in an SDL window with the speaker's sound,
// on the same timeline as the headless recorder, paced against the wall clock.
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>

#include <SDL.h>

#include "host/atomic_output.h"
#include "host/front_end.h"
#include "host/headless_recorder.h"
#include "host/intro_run.h"
#include "host/window/sdl_audio.h"
#include "host/window/sdl_video.h"
#include "host/window/window_player.h"
#include "pc/pc_model.h"

namespace host {

namespace {

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// INTROPLAY_STATS=1 reports how the window kept up, on standard error.
void reportStats(const window::WindowStats& s, double wallSeconds, double cpu, const window::SdlVideo& video,
                 const window::SdlAudio* audio) {
    std::cerr << "introplay: " << s.presented << " frames presented in " << wallSeconds << " s, CPU "
              << (wallSeconds > 0 ? 100.0 * cpu / wallSeconds : 0.0) << " % of a core, "
              << s.reanchors << " re-anchors, renderer " << video.rendererName()
              << (video.vsync() ? " (vsync)" : "") << ", audio " << (audio ? audio->driverName() : "none");
    if (s.keyToFrameNs)
        std::cerr << ", key to changed frame " << static_cast<double>(*s.keyToFrameNs) / 1e6 << " ms ("
                  << *s.keyToFrameRefreshes << " refreshes)";
    std::cerr << "\n";
}

class WindowFrontEnd : public FrontEnd {
public:
    RunResult run(const RunRequest& request) override {
        const Options& o = request.options;
        std::unique_ptr<window::SdlVideo> video;
        try {
            video = std::make_unique<window::SdlVideo>(
                window::VideoSettings{o.fullscreen, o.scale.value_or(0), !o.noAspect});
        } catch (const window::NoDisplay& e) {
            throw OutputError(std::string(e.what()) + "; use --headless to play without a window");
        }
        std::unique_ptr<window::SdlAudio> audio;
        if (!o.mute) audio = window::SdlAudio::open(kSampleRate, std::cerr);

        auto model = std::make_unique<pc::PcModel>();
        HeadlessRecorder recorder(*model, o, request.out);
        window::WindowPlayer player(*model, *video, audio.get(), static_cast<float>(o.volume) / 100.0f,
                                    recorder, std::cerr);
        model->setObserver(&player);
        prepareRun(*model, request);

        const auto wallStart = std::chrono::steady_clock::now();
        const double cpuStart = cpuSeconds();
        RunResult result;
        bool closed = false;
        try {
            playIntro(*model, request, result);
        } catch (const window::WindowClosed&) {
            closed = true;
        }
        result.endNs = result.ended || !o.untilNs || closed ? model->now() : *o.untilNs;
        model->setObserver(nullptr);
        recorder.finish(result.endNs, result.ended, result.returnCode);

        if (const char* stats = std::getenv("INTROPLAY_STATS"); stats && *stats && *stats != '0') {
            const double wall =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
            reportStats(player.stats(), wall, cpuSeconds() - cpuStart, *video, audio.get());
        }

        // SDL's last parts (its D-Bus connection among them) go with SDL_Quit.
        audio.reset();
        video.reset();
        SDL_Quit();

        describeEnd(model->vga(), result);
        return result;
    }
};

}  // namespace

std::unique_ptr<FrontEnd> makeWindowFrontEnd() { return std::make_unique<WindowFrontEnd>(); }

}  // namespace host
