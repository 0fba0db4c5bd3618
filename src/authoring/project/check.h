// What `introbuild check` reports: every broken limit and every lint finding
// of an image, or of the inputs a manifest names, one line each.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "authoring/project/manifest.h"
#include "image/intro_image.h"

namespace intro::authoring {

struct CheckReport {
    std::vector<std::string> lines;
    bool unusable = false;  // an input could not be read or converted at all
};

// `name` is the image file's name, put in front of every line.
CheckReport checkImageContents(const IntroImage& image, const std::string& name);

// Reads and converts every input the manifest names, against the built-in
// image's settings.
CheckReport checkManifestInputs(const Manifest& manifest);

}  // namespace intro::authoring
