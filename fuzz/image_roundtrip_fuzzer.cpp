// A damaged image unpacked into a project and built again must give the very
// same bytes: extract promises the round trip for every image, whatever its
// settings, script, song, fonts or working storage hold. Input as for the play
// target (damage records over the built-in image, or a whole image file).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <span>
#include <string>

#include "authoring/project/build.h"
#include "authoring/project/extract.h"
#include "image/default_image.h"
#include "image/image_file.h"
#include "support/image_damage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const auto builtIn = std::make_unique<intro::IntroImage>(intro::makeDefaultImage());
    auto image = std::make_unique<intro::IntroImage>(*builtIn);
    if (size == intro::kImageFileSize) {
        *image = intro::imageFromBytes(std::span(data, size), "input");
    } else {
        testing_damage::SpanSource source{data, size};
        testing_damage::damageImage(*image, source, 256);
    }
    try {
        const auto project = intro::authoring::extractProject(*image, "");
        intro::authoring::MemoryInputs inputs;
        for (const auto& file : project.files) inputs.files[file.name] = file.bytes;
        const auto& text = project.files.front().bytes;
        const auto manifest =
            intro::authoring::parseManifest(std::string(text.begin(), text.end()), "");
        const auto built = intro::authoring::buildProject(manifest, inputs, "manifest.toml");
        for (size_t at = 0; at < intro::kBlocksSize; ++at)
            if (built.image.blocks[at] != image->blocks[at]) {
                std::fprintf(stderr, "rebuilt image differs at offset %zu: %u, was %u\n", at,
                             built.image.blocks[at], image->blocks[at]);
                std::abort();
            }
        if (built.image.exitBanner != image->exitBanner) {
            std::fprintf(stderr, "rebuilt banner differs\n");
            std::abort();
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "round trip failed: %s\n", e.what());
        std::abort();
    }
    return 0;
}
