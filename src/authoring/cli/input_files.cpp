/*
 * Reads a project's manifest and the files it names, turning failures into ProjectErrors that say
 * which file or key is meant. readManifestFile reads and parses the manifest, then has
 * confineProjectInputs check where the inputs lie unless outside files are allowed.
 * InputFiles::bytes reads the inputs later and does not repeat that check, so a manifest obtained
 * another way needs confineProjectInputs called on it.
 */
#include "authoring/cli/input_files.h"

#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "authoring/cli/manifest_file.h"
#include "authoring/common/input_error.h"
#include "authoring/project/file_kind.h"
#include "host/files/input_file.h"
#include "host/text/closest_word.h"

namespace intro::authoring {

namespace fs = std::filesystem;

namespace {

// The file in the same folder whose name is nearest to a missing one's (a
// link to nothing standing under the name itself is no answer).
std::optional<std::string> nearestName(const fs::path& missing) {
    std::vector<std::string> names;
    std::error_code ec;
    // A bare name such as font.psf has no parent path, so the current folder is listed.
    const fs::path folder = missing.has_parent_path() ? missing.parent_path() : fs::path(".");
    // The error code keeps the listing from throwing: an error just ends it, and the names
    // gathered so far still count. The limit of 10,000 names bounds the work in a huge folder.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end && names.size() < 10000; it.increment(ec))
        if (it->path().filename() != missing.filename()) names.push_back(it->path().filename().string());
    return host::closestWord(missing.filename().string(), names);
}

// Why a path cannot be resolved, in the author's words.
std::string unresolved(const fs::path& file, const std::error_code& ec) {
    if (ec == std::errc::no_such_file_or_directory) {
        const std::optional<std::string> near = nearestName(file);
        return near ? "no such file; did you mean " + *near + "?" : "no such file";
    }
    if (ec == std::errc::too_many_symbolic_link_levels) return "a loop of symbolic links";
    // This is the case of song.mml/a where song.mml is a file.
    if (ec == std::errc::not_a_directory) return "no such file (a part of the path is not a folder)";
    return "cannot be found (" + ec.message() + ")";
}

}  // namespace

Manifest readManifestFile(const fs::path& file, bool allowOutside) {
    std::vector<uint8_t> bytes;
    try {
        bytes = host::readInputFile(file, inputLimit(InputKind::Manifest),
                                    inputKindName(InputKind::Manifest));
    } catch (const host::InputFileError& e) {
        // A file that cannot be read as a manifest, for instance one over the size limit, may
        // still be recognisable as another kind, which tells the author more.
        if (const auto other = notAManifestFile(file)) throw ProjectError(file.string() + ": " + *other);
        throw ProjectError(e.what());
    }
    // The lambda lets m be initialised straight from a try block, whose handler either names the
    // other kind of file or rethrows the parser's error.
    Manifest m = [&] {
        try {
            return readManifest(std::string(bytes.begin(), bytes.end()), file.string(),
                                file.parent_path().string());
        } catch (const ProjectError&) {
            if (const auto other = notAManifest(bytes, bytes.size(), file.string()))
                throw ProjectError(file.string() + ": " + *other);
            throw;
        }
    }();
    if (!allowOutside) confineProjectInputs(m);
    return m;
}

void confineProjectInputs(const Manifest& m) {
    std::error_code ec;
    // Both sides are resolved through their symbolic links, so a link inside the folder that
    // points out of it counts as outside. An empty directory means the current one.
    const fs::path root = fs::canonical(m.directory.empty() ? fs::path(".") : fs::path(m.directory), ec);
    if (ec)
        throw ProjectError(m.directory + ": the project's folder cannot be found (" + ec.message() + ")");
    for (const ProjectInput& input : projectInputs(m)) {
        // A file that cannot be resolved is said as what it is: it cannot be
        // read either, wherever it lies.
        const fs::path real = fs::canonical(input.file, ec);
        if (ec) throw ProjectError(inputPrefix(m, input) + input.file + ": " + unresolved(input.file, ec));
        // With root /p/intro, /p/intro/a.mml gives a.mml and /p/intro2/a.mml gives
        // ../intro2/a.mml, which a plain comparison of leading characters would have let through.
        const fs::path inside = real.lexically_relative(root);
        // Whole path parts are compared, so a file named "..a" is still inside. An empty result
        // means no relative path exists and counts as outside.
        if (!inside.empty() && *inside.begin() != "..") continue;
        throw ProjectError(inputPrefix(m, input) + real.string() + " lies outside the project's folder " +
                           root.string() + " (--allow-outside allows it)");
    }
}

std::vector<uint8_t> readProjectInput(const Manifest& m, const std::string& file) {
    return InputFiles().bytes(m, projectInput(m, file));
}

std::vector<host::NamedFile> namedInputs(const Manifest& m) {
    std::vector<host::NamedFile> files;
    // A manifest that did not come from a file has no path of its own to protect.
    if (!m.file.empty()) files.push_back({"the manifest", m.file});
    for (const ProjectInput& input : projectInputs(m)) files.push_back({input.key, input.file});
    return files;
}

std::vector<uint8_t> InputFiles::bytes(const Manifest& m, const ProjectInput& input) const {
    // A key given as "" names the project's folder itself.
    if (input.file == fileInFolder(m.directory, ""))
        throw ProjectError(inputPrefix(m, input) + "the file name is empty");
    try {
        // The input's kind sets both the size limit and the name used in the message.
        return host::readInputFile(input.file, inputLimit(input.kind), inputKindName(input.kind));
    } catch (const host::InputFileError& e) {
        throw ProjectError(inputPrefix(m, input) + e.what());
    }
}

}  // namespace intro::authoring
