// The files of a project, written together: every target is checked before
// any work, each file's bytes are staged beside its place, and then all are
// put in place at once, or none (host/files/atomic_output.h).
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "authoring/project/extract.h"
#include "host/files/atomic_output.h"
#include "host/files/output_checks.h"

namespace intro::authoring {

class ProjectFiles {
   public:
    // Checks the files `names` in `dir` (made when missing): each must be a
    // regular file or nothing, none may be one of `inputs`, and one that is
    // there is refused unless `replace`. Throws ProjectError, having changed
    // nothing.
    ProjectFiles(std::filesystem::path dir, const std::vector<std::string>& names, bool replace,
                 const std::vector<host::NamedFile>& inputs = {});
    // Uncommitted: the staged bytes go, and so does a directory made here.
    ~ProjectFiles();
    ProjectFiles(const ProjectFiles&) = delete;
    ProjectFiles& operator=(const ProjectFiles&) = delete;

    // Stages the bytes of one of the names. Throws ProjectError.
    void put(const std::string& name, std::span<const uint8_t> bytes);
    // Puts every file in place; returns their paths. Throws ProjectError.
    std::vector<std::filesystem::path> commit();

   private:
    std::filesystem::path dir_;
    std::filesystem::path madeDirectory_;  // the first directory made for the project
    std::vector<std::string> names_;
    std::map<std::string, std::unique_ptr<host::AtomicOutput>> staged_;
    bool committed_ = false;
};

// Writes `files` into `dir` as ProjectFiles does; returns their paths.
std::vector<std::filesystem::path> writeProjectFiles(const std::filesystem::path& dir,
                                                     const std::vector<ProjectFile>& files, bool replace,
                                                     const std::vector<host::NamedFile>& inputs = {});

}  // namespace intro::authoring
