#include "authoring/cli/studio_page.h"

#include <span>

#include "authoring/font/gzip_read.h"

namespace intro::authoring {

std::vector<uint8_t> studioPage() {
    const std::string_view packed = packedStudioPage();
    // The page is ours, made at build time: its size is bounded by the build.
    return gunzip(std::span(reinterpret_cast<const uint8_t*>(packed.data()), packed.size()),
                  size_t{256} << 20, "the studio's page");
}

}  // namespace intro::authoring
