/*
 * Turns each path into an Identity and compares the identities pairwise, throwing OutputError at
 * the first clash. Inputs are identified first, and a missing one is no error here. Each output
 * then goes through locateOutput, which refuses unusable paths, and is compared with every input
 * before the outputs ahead of it. What exists is told apart by device and inode, what doesn't by
 * the path it would be made at.
 */
#include "host/files/output_checks.h"

#include <sys/stat.h>
#include <unistd.h>

#include <optional>

#include "host/files/atomic_output.h"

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

// The order of the tests matters: "-" given twice clashes even when standard output is a terminal,
// which the sink test would let through. A path that exists never equals one that doesn't.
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
    // A bare name has an empty parent, so "." stands in: from /tmp, both "a.wav" and "./a.wav"
    // give /tmp/a.wav. If the directory can't be resolved, the path is only normalised as text.
    const fs::path dir = fs::canonical(path.parent_path().empty() ? "." : path.parent_path(), ec);
    return ec ? fs::absolute(path, ec).lexically_normal().string()
              : (dir / path.filename()).string();
}

Identity inputIdentity(const fs::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) return fromStatus(st);
    return {std::nullopt, madeAt(path), false, false};
}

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
    // The status is kept as well, so standard output redirected to a regular file still clashes
    // with that file named by its path.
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
        for (size_t j = 0; j < out.size(); ++j)
            if (same(id, out[j]))
                throw OutputError(shown(outputs[i]) + ": is the same file as " + shown(outputs[j]) +
                                  "; one output would be lost");
        out.push_back(id);
    }
}

}  // namespace host
