// A project to start from: the built-in picture as picture.png, a script
// that shows a few commands, a short tune in MML and a manifest naming them
// with every setting written out. It builds with no findings and plays.
#pragma once

#include <filesystem>
#include <vector>

namespace intro::authoring {

// Refuses a directory that holds anything already. Throws ProjectError.
std::vector<std::filesystem::path> newProject(const std::filesystem::path& dir);

}  // namespace intro::authoring
