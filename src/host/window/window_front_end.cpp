/*
 * Runs the program in a window from opening to shutdown: it loads SDL, opens video and sound,
 * plays, optionally reports statistics and takes everything down again. A live source is driven by
 * LivePlayer; otherwise playOnce() steps a single Session and feeds the requested outputs. Both go
 * through the same WindowPlayer, whose statistics are read at the end. SDL must be loaded before
 * video or audio is made, and both must be destroyed before SDL_Quit.
 */
#include "host/window/window_front_end.h"

#include <SDL.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>

#include "host/files/atomic_output.h"
#include "host/outputs/event_log.h"
#include "host/outputs/run_outputs.h"
#include "host/run/live_source.h"
#include "host/window/foreign_close.h"
#include "host/window/library_chatter.h"
#include "host/window/live_player.h"
#include "host/window/sdl_audio.h"
#include "host/window/sdl_library.h"
#include "host/window/sdl_video.h"
#include "host/window/window_player.h"

namespace host::window {

namespace {

// User plus system time of the whole process, all threads together; only the difference between
// two readings is of use.
double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// INTROPLAY_STATS=1 reports how the window kept up, on standard error, and
// the keys as --key-at would give them again.
void reportStats(const WindowStats& s, double wallSeconds, double cpu, const SdlVideo& video,
                 const SdlAudio* audio) {
    // 3 s of CPU over 60 s of wall time print as 5 %. Several busy threads can take it above 100.
    std::cerr << "introplay: " << s.presented << " frames presented in " << wallSeconds
              << " s, CPU " << (wallSeconds > 0 ? 100.0 * cpu / wallSeconds : 0.0)
              << " % of a core, " << s.reanchors << " re-anchors, renderer " << video.rendererName()
              << (video.vsync() ? " (vsync)" : "") << ", audio "
              << (audio ? audio->driverName() : "none");
    // Set only if a key was taken and a changed picture followed it; 16700000 ns print as 16.7 ms.
    if (s.keyToFrameNs)
        std::cerr << ", key to changed frame " << static_cast<double>(*s.keyToFrameNs) / 1e6
                  << " ms (" << *s.keyToFrameRefreshes << " refreshes)";
    std::cerr << "\n";
    if (!s.keys.empty()) {
        std::cerr << "introplay: the keys of this run:";
        for (const EnteredKey& k : s.keys) std::cerr << " --key-at " << secondsText(k.timeNs);
        std::cerr << "\n";
    }
}

// One run to its end (or --until, or until the window is closed), with the
// outputs asked for.
RunResult playOnce(const RunRequest& request, WindowPlayer& player) {
    const Options& o = request.options;
    const std::unique_ptr<Session> session = startSession(request);
    RunOutputs recorder(session->model(), o, request.out);
    // Attached before the first step, so the outputs cover the run from its start.
    session->addObserver(recorder, recorder.wants());
    player.watch(*session);
    const uint64_t until = o.untilNs.value_or(Session::kForever);
    // Three things end the loop: the run ends by itself, it reaches the time limit, or step()
    // returns false because the window was closed.
    while (!session->ended() && session->now() < until && player.step(*session, until)) {
    }
    // Read once, so the recorded outputs and the returned result agree on where the run ended.
    const uint64_t endNs = session->now();
    recorder.finish(endNs, session->ended(), session->returnCode());
    player.finish(*session);
    return resultOf(*session, endNs);
}

class WindowFrontEnd : public FrontEnd {
   public:
    RunResult run(const RunRequest& request) override {
        const Options& o = request.options;
        showLibraryMessages(o.verbose);
        // Lives in this scope because live may point into it for the whole run.
        std::optional<ImageFileSource> imageFile;
        // --reload: the image file is the source (the command line has made
        // sure there is one, and no outputs).
        if (!request.live && o.reload && o.image) imageFile.emplace(*o.image);
        // A source handed in by the caller comes first, then the reloaded image file; null means a
        // plain single run.
        LiveSource* live = request.live ? request.live : imageFile ? &*imageFile : nullptr;

        if (!openSdlLibrary())
            throw OutputError(std::string(kSdlMissing) +
                              (live ? "" : "; use --headless to play without a window"));
        std::unique_ptr<SdlVideo> video;
        watchForForeignClose();
        try {
            video = std::make_unique<SdlVideo>(
                VideoSettings{o.fullscreen, o.scale.value_or(0), !o.noAspect});
        } catch (const NoDisplay& e) {
            throw OutputError(std::string(e.what()) +
                              (live ? "" : "; use --headless to play without a window"));
        }
        closeWhenDestroyedByOthers(video->window());
        std::unique_ptr<SdlAudio> audio;
        // With mute, audio stays null and the player creates no feeder, so the run plays silently.
        if (!o.mute) audio = SdlAudio::open(kSampleRate, std::cerr);
        WindowPlayer player(*video, audio.get(), o.volume, std::cerr);

        // Taken after the window and audio are open, so setup does not count in the statistics.
        const auto wallStart = std::chrono::steady_clock::now();
        const double cpuStart = cpuSeconds();
        RunResult result;
        if (live) {
            LivePlayer livePlayer(player, *video, *live, request.image, request.dosScreen,
                                  o.keyAtNs, std::cerr);
            const Session& session = livePlayer.run();
            result = resultOf(session, session.now());
        } else {
            result = playOnce(request, player);
        }
        // Unset, empty or anything starting with 0 leaves the report off; "1" turns it on. It has
        // to be printed while video and audio still exist, as it asks both for their names.
        if (const char* stats = std::getenv("INTROPLAY_STATS"); stats && *stats && *stats != '0') {
            const double wall =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
            reportStats(player.stats(), wall, cpuSeconds() - cpuStart, *video, audio.get());
        }

        // SDL's last parts (its D-Bus connection among them) go with SDL_Quit.
        audio.reset();
        // The destructor still calls SDL, so it must run before SDL_Quit and not at the end of the
        // scope.
        video.reset();
        sdl().SDL_Quit();
        return result;
    }
};

}  // namespace

std::unique_ptr<FrontEnd> makeWindowFrontEnd() { return std::make_unique<WindowFrontEnd>(); }

}  // namespace host::window
