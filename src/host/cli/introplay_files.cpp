/*
 * Lists the files a set of options names and makes the checks that come before a run.
 * introplayInputs and introplayOutputs pair each path with the name a message can use;
 * prepareIntroplayOutputs compares the two lists, and anyOutputIsStandardOutput searches the
 * second. An output option missing from introplayOutputs therefore escapes both.
 */
#include "host/cli/introplay_files.h"

#include <csignal>

#include "host/files/atomic_output.h"
#include "host/files/output_cleanup.h"
#include "host/files/wav_writer.h"
#include "host/run/session.h"

namespace host {

std::vector<NamedFile> introplayInputs(const Options& o) {
    std::vector<NamedFile> files;
    if (o.image) files.push_back({"the image", *o.image});
    if (o.dosScreen) files.push_back({"--dos-screen", *o.dosScreen});
    // The program holds the built-in image, or an appended one.
    files.push_back({"the program", "/proc/self/exe"});
    return files;
}

std::vector<NamedFile> introplayOutputs(const Options& o) {
    std::vector<NamedFile> files;
    for (const ScreenshotRequest& shot : o.screenshots)
        files.push_back({"--screenshot", shot.file});
    if (o.wav) files.push_back({"--wav", *o.wav});
    if (o.textScreen) files.push_back({"--text-screen", *o.textScreen});
    if (o.events) files.push_back({"--events", *o.events});
    if (o.record.file) files.push_back({"--record", *o.record.file});
    if (o.writeImage) files.push_back({"--write-image", *o.writeImage});
    return files;
}

void prepareIntroplayOutputs(const Options& o) {
    // Both checks can throw, and they come before the signal handling is set up.
    checkOutputPaths(introplayInputs(o), introplayOutputs(o));
    checkWavLength(o);
    if (o.asksForRun() && !o.headless)
        removeTemporariesOnSignals({SIGHUP, SIGPIPE});
    else
        removeTemporariesOnSignals();
}

void checkWavLength(const Options& o) {
    if (!o.wav || !o.untilNs) return;
    // The moment the sound fills a WAV file; a key before it ends the intro.
    const uint64_t fullNs = kMaxWavSamples * 1'000'000'000ull / kSampleRate;
    if (*o.untilNs <= fullNs) return;
    for (const uint64_t key : o.keyAtNs)
        if (key < fullNs) return;
    throw OutputError("--wav " + o.wav->string() + ": a run to --until " +
                      std::to_string(*o.untilNs / 1'000'000'000) +
                      " s has more sound than a WAV file holds (" +
                      std::to_string(fullNs / 1'000'000'000) + " s at most)");
}

bool anyOutputIsStandardOutput(const Options& o) {
    for (const NamedFile& f : introplayOutputs(o))
        if (isStandardOutput(f.path)) return true;
    return false;
}

}  // namespace host
