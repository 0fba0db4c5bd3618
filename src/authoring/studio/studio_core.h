// The builder's core as the studio page calls it: the project's inputs held
// in memory, and build, check, extract and the starter project answering
// with JSON and a blob of bytes. Each answer says what `introbuild` says of
// the same project, line for line, with the findings also taken apart.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "authoring/project/inputs.h"

namespace intro::authoring::studio {

// `json` refers to parts of `blob` as {"offset": n, "size": n}.
struct Answer {
    std::string json;
    std::vector<uint8_t> blob;
};

struct BuildOptions {
    std::string manifestName = "manifest.toml";
    std::string output = "intro.img";  // as the budget line names the image
    bool allowFindings = false;
};

class Studio {
public:
    void removeInput(const std::string& name);
    // An input's bytes, keyed by its name as the manifest gives it.
    void addFile(const std::string& name, std::span<const uint8_t> bytes);
    // A picture decoded elsewhere: red, green, blue, alpha, top row first.
    void addPicture(const std::string& name, size_t width, size_t height, std::span<const uint8_t> rgba);

    // {"image": part or null, "findings", "notes", "budget", "printed", "status"}
    Answer build(std::string_view manifest, const BuildOptions& options) const;
    // {"findings", "notes", "printed", "status"}: status as introbuild check exits.
    Answer check(std::string_view manifest, const std::string& manifestName) const;

private:
    MemoryInputs inputs_;
};

// {"files": [{"name", "offset", "size"}], "findings", "notes", "printed", "status"}
Answer extract(std::span<const uint8_t> image, const std::string& imageName, const std::string& folder);
// {"program": part or null, "findings", "notes", "printed", "status"}: the
// DOS program `introbuild dos` writes of the image, refused as it refuses
// bytes that are no image, or a build without the DOS player.
Answer dosProgram(std::span<const uint8_t> image, const std::string& imageName);
// {"files": [...]}
Answer starter();
// {"inputs": [{"key", "file", "kind", "limit", "place"}], "findings", "printed", "status"}:
// the files the manifest names, each with its kind (as core.limits names
// kinds) and the most bytes of it the build reads.
Answer inputsOf(std::string_view manifest, const std::string& manifestName);
// {"limits": {...}, "pictureKinds": [...], "dosUnavailable": null or why}:
// what the page can refuse before it hands a file over, and whether it can
// make a DOS program.
std::string limits();

}  // namespace intro::authoring::studio
