#include "authoring/cli/input_files.h"

#include "authoring/common/input_error.h"
#include "authoring/project/file_kind.h"
#include "host/files/input_file.h"

namespace intro::authoring {

namespace fs = std::filesystem;

Manifest readManifestFile(const fs::path& file, bool allowOutside) {
    std::vector<uint8_t> bytes;
    try {
        bytes = host::readInputFile(file, inputLimit(InputKind::Manifest),
                                    inputKindName(InputKind::Manifest));
    } catch (const host::InputFileError& e) {
        throw ProjectError(e.what());
    }
    Manifest m = readManifest(std::string(bytes.begin(), bytes.end()), file.string(),
                              file.parent_path().string());
    if (!allowOutside) confineProjectInputs(m);
    return m;
}

void confineProjectInputs(const Manifest& m) {
    std::error_code ec;
    const fs::path root = fs::canonical(m.directory.empty() ? fs::path(".") : fs::path(m.directory), ec);
    if (ec)
        throw ProjectError(m.directory + ": the project's folder cannot be found (" + ec.message() + ")");
    for (const ProjectInput& input : projectInputs(m)) {
        const fs::path real = fs::weakly_canonical(input.file, ec);
        const fs::path inside = ec ? fs::path("..") : real.lexically_relative(root);
        if (!inside.empty() && *inside.begin() != "..") continue;
        throw ProjectError(inputPrefix(m, input) + (ec ? input.file : real.string()) +
                           " lies outside the project's folder " + root.string() +
                           " (--allow-outside allows it)");
    }
}

std::vector<uint8_t> readProjectInput(const Manifest& m, const std::string& file) {
    return InputFiles().bytes(m, projectInput(m, file));
}

std::vector<host::NamedFile> namedInputs(const Manifest& m) {
    std::vector<host::NamedFile> files;
    if (!m.file.empty()) files.push_back({"the manifest", m.file});
    for (const ProjectInput& input : projectInputs(m)) files.push_back({input.key, input.file});
    return files;
}

std::vector<uint8_t> InputFiles::bytes(const Manifest& m, const ProjectInput& input) const {
    // A key given as "" names the project's folder itself.
    if (input.file == fileInFolder(m.directory, ""))
        throw ProjectError(inputPrefix(m, input) + "the file name is empty");
    try {
        return host::readInputFile(input.file, inputLimit(input.kind), inputKindName(input.kind));
    } catch (const host::InputFileError& e) {
        throw ProjectError(inputPrefix(m, input) + e.what());
    }
}

}  // namespace intro::authoring
