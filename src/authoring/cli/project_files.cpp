/*
 * Writes a set of files into a folder so that they appear together or not at all. The constructor
 * checks the targets and makes the folder if needed, put stages each file's bytes, and commit
 * moves the staged files into place. Until commit succeeds, destruction discards the staged bytes
 * and the folders made here. Errors from the output layer are passed on as ProjectError.
 */
#include "authoring/cli/project_files.h"

#include <sys/stat.h>

#include "authoring/common/input_error.h"

namespace intro::authoring {

namespace fs = std::filesystem;

ProjectFiles::ProjectFiles(fs::path dir, const std::vector<std::string>& names, bool replace,
                           const std::vector<host::NamedFile>& inputs)
    : dir_(std::move(dir)), names_(names) {
    std::error_code ec;
    struct stat st {};
    if (::stat(dir_.c_str(), &st) == 0) {
        if (!S_ISDIR(st.st_mode)) throw ProjectError(dir_.string() + ": is not a directory");
        std::vector<host::NamedFile> targets;
        for (const std::string& name : names_) {
            const fs::path target = dir_ / name;
            // Unlike the stat above, lstat does not follow links, so even a link that points
            // nowhere counts as a file already there.
            if (!replace && ::lstat(target.c_str(), &st) == 0)
                throw ProjectError(target.string() +
                                   ": is there already; give --force to replace it");
            try {
                if (host::locateOutput(target).kind == host::OutputPlace::Kind::InPlace)
                    throw ProjectError(target.string() +
                                       ": is not a regular file, as a project's files are");
            } catch (const host::OutputError& e) {
                throw ProjectError(e.what());
            }
            targets.push_back({"the output", target});
        }
        try {
            // Done with all targets gathered, and also under --force, so that replacing files
            // cannot overwrite one of the inputs.
            host::checkOutputPaths(inputs, targets);
        } catch (const host::OutputError& e) {
            throw ProjectError(e.what());
        }
        // madeDirectory_ stays empty for a folder that existed before, which keeps the destructor
        // from removing it.
        return;
    }
    // Nothing there yet: the directories are made, and taken away again
    // when the project is not written.
    fs::path first = dir_;
    // Climbs to the topmost folder that is missing: for a/b/c with only a present it stops at a/b.
    // The comparison with the parent ends the climb at a root, which is its own parent.
    while (first.has_parent_path() && first.parent_path() != first &&
           !fs::exists(first.parent_path(), ec))
        first = first.parent_path();
    fs::create_directories(dir_, ec);
    if (ec) throw ProjectError(dir_.string() + ": cannot make the directory: " + ec.message());
    madeDirectory_ = first;
}

ProjectFiles::~ProjectFiles() {
    if (committed_) return;
    // Staged files lie inside the folder, so they must go first or it would not be empty and could
    // not be removed.
    staged_.clear();
    if (madeDirectory_.empty()) return;
    std::error_code ec;
    // Works upwards from the deepest folder and stops after the topmost one made here, leaving
    // older parents alone.
    for (fs::path d = dir_; !d.empty(); d = d.parent_path()) {
        if (!fs::remove(d, ec)) break;  // only what is empty goes
        if (d == madeDirectory_) break;
    }
}

void ProjectFiles::put(const std::string& name, std::span<const uint8_t> bytes) {
    try {
        auto output = std::make_unique<host::AtomicOutput>(dir_ / name);
        output->write(bytes);
        output->stage();
        staged_[name] = std::move(output);
    } catch (const host::OutputError& e) {
        throw ProjectError(e.what());
    }
}

std::vector<fs::path> ProjectFiles::commit() {
    std::vector<host::AtomicOutput*> outputs;
    std::vector<fs::path> written;
    for (const std::string& name : names_) {
        const auto it = staged_.find(name);
        // Files go in the order of the names given to the constructor; a name with no bytes staged
        // is skipped, and bytes put under an unlisted name are not committed.
        if (it == staged_.end()) continue;
        outputs.push_back(it->second.get());
        written.push_back(dir_ / name);
    }
    try {
        host::commitTogether(outputs);
    } catch (const host::OutputError& e) {
        throw ProjectError(e.what());
    }
    // Set only after every file is in place, so a failed commit still gets the destructor's
    // clean-up.
    committed_ = true;
    return written;
}

std::vector<fs::path> writeProjectFiles(const fs::path& dir, const std::vector<ProjectFile>& files,
                                        bool replace, const std::vector<host::NamedFile>& inputs) {
    std::vector<std::string> names;
    for (const ProjectFile& file : files) names.push_back(file.name);
    // If a later put throws, leaving this scope undoes the files staged before it.
    ProjectFiles out(dir, names, replace, inputs);
    for (const ProjectFile& file : files) out.put(file.name, file.bytes);
    return out.commit();
}

}  // namespace intro::authoring
