// What `introbuild check` reports: every broken limit and every lint finding
// of an image, or of the inputs a manifest names, one line each.
#pragma once

#include <string>
#include <vector>

#include "authoring/project/inputs.h"
#include "authoring/project/manifest.h"
#include "image/intro_image.h"

namespace intro::authoring {

struct CheckReport {
    std::vector<std::string> lines;
    bool unusable = false;  // an input could not be read or converted at all

    // The closing line: "intro.img: 2 findings, 1 note", "intro.img: no findings".
    std::string summary(const std::string& name) const;
    // introbuild check's exit status: 0 no findings, 1 findings, 2 unusable.
    int status() const;
};

// A report's line that is a note ("file: note: ..."), not a finding.
bool isNoteLine(const std::string& line);

// `name` is the image file's name, put in front of every line.
CheckReport checkImageContents(const IntroImage& image, const std::string& name);

// Converts every input the manifest names, against the built-in image's
// settings.
CheckReport checkManifestInputs(const Manifest& manifest, const InputSource& inputs);

// What `introbuild check` says of a project: the inputs' own findings when
// one of them cannot be used, else the findings and notes of the whole image
// as built. Throws ProjectError.
CheckReport checkProject(const Manifest& manifest, const InputSource& inputs,
                         const std::string& manifestName);

}  // namespace intro::authoring
