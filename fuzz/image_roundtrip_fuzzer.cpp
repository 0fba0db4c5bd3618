// A damaged image unpacked into a project and built again must give the very
// same bytes: extract promises the round trip for every image, whatever its
// settings, script, song, fonts or working storage hold. Input as for the play
// target (damage records over the built-in image, or a whole image file).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

#include <unistd.h>

#include "authoring/project/build.h"
#include "authoring/project/extract.h"
#include "image/default_image.h"
#include "image/image_file.h"
#include "support/image_damage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const auto builtIn = std::make_unique<intro::IntroImage>(intro::makeDefaultImage());
    static const auto dir =
        std::filesystem::temp_directory_path() / ("roundtrip_fuzz_" + std::to_string(::getpid()));
    auto image = std::make_unique<intro::IntroImage>(*builtIn);
    if (size == intro::kImageFileSize) {
        *image = intro::imageFromBytes(std::span(data, size), "input");
    } else {
        testing_damage::SpanSource source{data, size};
        testing_damage::damageImage(*image, source, 256);
    }
    try {
        std::filesystem::remove_all(dir);
        intro::authoring::extractProject(*image, dir, true);
        const auto manifest = intro::authoring::readManifestFile(dir / "manifest.toml");
        const auto built = intro::authoring::buildProject(manifest, "manifest.toml");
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
