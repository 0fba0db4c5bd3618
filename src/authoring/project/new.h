// A project to start from: the built-in picture as picture.png, a script
// that shows a few commands, a short tune in MML and a manifest naming them
// with every setting written out. It builds with no findings and plays.
#pragma once

#include <vector>

#include "authoring/project/extract.h"

namespace intro::authoring {

std::vector<ProjectFile> starterProject();

}  // namespace intro::authoring
