/*
 * Decides, before a run writes anything, whether its outputs would clash with its inputs or with
 * each other. Each path becomes an Identity, which same() compares: by device and inode for what
 * exists, by resolved path for what does not. The introplay functions turn Options into the two
 * lists of named files, and prepareIntroplayOutputs runs the checks ahead of installing the signal
 * handlers, so a refused command line throws first.
 */
#include "host/files/output_checks.h"

#include <sys/stat.h>
#include <unistd.h>

#include <optional>

#include "host/files/atomic_output.h"
#include "host/files/wav_writer.h"
#include "host/session.h"

namespace host {

namespace {

namespace fs = std::filesystem;

// What makes two paths one file.
struct Identity {
    std::optional<std::pair<dev_t, ino_t>> node;  // where something stands
    std::string path;                             // else where it will be made
    bool sink = false;                            // a character device
    bool standardOutput = false;
};

// The order matters. Two outputs to standard output clash even on a terminal, so that test
// precedes the one that lets character devices repeat. An existing file never equals one still to
// be made, and two missing ones are equal when their paths are.
bool same(const Identity& a, const Identity& b) {
    if (a.standardOutput && b.standardOutput) return true;
    if (a.sink || b.sink) return false;
    if (a.node && b.node) return *a.node == *b.node;
    return !a.node && !b.node && a.path == b.path;
}

Identity fromStatus(const struct stat& st) {
    return {std::pair{st.st_dev, st.st_ino}, {}, S_ISCHR(st.st_mode), false};
}

// The path a file not there yet will be made at, its directory resolved.
std::string madeAt(const fs::path& path) {
    std::error_code ec;
    // A bare name such as "a.wav" has no parent, so "." stands in for it. Resolving the directory
    // makes "a.wav" and "./a.wav" equal, as well as names that reach one directory through a link.
    const fs::path dir = fs::canonical(path.parent_path().empty() ? "." : path.parent_path(), ec);
    // A directory that cannot be resolved leaves only a textual comparison, with "." and ".."
    // folded away.
    return ec ? fs::absolute(path, ec).lexically_normal().string()
              : (dir / path.filename()).string();
}

// An input that cannot be found is no error here; it is compared by the path it would have.
Identity inputIdentity(const fs::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) return fromStatus(st);
    return {std::nullopt, madeAt(path), false, false};
}

// Rejects a path no output can take, adding the file's role to the message of locateOutput.
Identity outputIdentity(const NamedFile& file) {
    if (file.path.empty()) throw OutputError(file.role + ": an empty path names no file");
    OutputPlace place;
    try {
        place = locateOutput(file.path);
    } catch (const OutputError& e) {
        throw OutputError(file.role + " " + e.what());
    }
    if (place.kind == OutputPlace::Kind::NewFile)
        return {std::nullopt, madeAt(place.real), false, false};
    Identity id = fromStatus(place.status);
    // The status is kept as well, so standard output redirected into an input file is still caught
    // by its inode.
    id.standardOutput = place.kind == OutputPlace::Kind::StandardOutput;
    return id;
}

std::string shown(const NamedFile& f) { return f.role + " " + f.path.string(); }

}  // namespace

void checkOutputPaths(const std::vector<NamedFile>& inputs, const std::vector<NamedFile>& outputs) {
    std::vector<Identity> in;
    for (const NamedFile& f : inputs) in.push_back(inputIdentity(f.path));
    std::vector<Identity> out;
    for (size_t i = 0; i < outputs.size(); ++i) {
        const Identity id = outputIdentity(outputs[i]);
        for (size_t j = 0; j < inputs.size(); ++j)
            if (same(id, in[j]))
                throw OutputError(shown(outputs[i]) + ": is the same file as " + shown(inputs[j]) +
                                  "; an output may not overwrite an input");
        // `out` holds only the outputs before this one, in the same order, so j indexes both lists
        // and no output is compared with itself.
        for (size_t j = 0; j < out.size(); ++j)
            if (same(id, out[j]))
                throw OutputError(shown(outputs[i]) + ": is the same file as " + shown(outputs[j]) +
                                  "; one output would be lost");
        out.push_back(id);
    }
}

// The image and the DOS screen are listed only when named; the program always is. stat follows the
// /proc link to the running executable, so an output over that binary is refused.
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
    checkOutputPaths(introplayInputs(o), introplayOutputs(o));
    checkWavLength(o);
    if (o.asksForRun() && !o.headless)
        removeTemporariesOnSignals({SIGHUP, SIGPIPE});
    else
        removeTemporariesOnSignals();
}

void checkWavLength(const Options& o) {
    // Without --until the length is not known in advance, and nothing is refused here.
    if (!o.wav || !o.untilNs) return;
    // The moment the sound fills a WAV file; a key before it ends the intro.
    const uint64_t fullNs = kMaxWavSamples * 1'000'000'000ull / kSampleRate;
    if (*o.untilNs <= fullNs) return;
    // One key before the full mark is enough to let the run start; a key exactly at it is not.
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
