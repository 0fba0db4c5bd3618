// What `introbuild build` says of a build, line by line, for every front end
// that shows it: the notes and findings (standard error), the refusal when
// findings stop the image, and the budget line once the image is written
// (standard output).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "authoring/project/build.h"

namespace intro::authoring {

struct BuildReport {
    std::vector<std::string> remarks;    // notes, findings, the refusal
    std::optional<std::string> written;  // "intro.img: <budget>", when the image is written
    bool writes() const { return written.has_value(); }
};

// `output` names the image as the budget line does.
BuildReport reportBuild(const BuildResult& result, const std::string& output, bool allowFindings);

}  // namespace intro::authoring
