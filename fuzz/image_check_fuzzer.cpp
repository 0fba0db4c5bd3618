// The image checker on damaged images: it must list what it finds without
// reading outside the image, whatever the bytes. Input as for the play target.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>

#include "image/default_image.h"
#include "image/image_check.h"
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
    for (const auto& violation : intro::checkImage(*image))
        if (violation.message().empty()) std::abort();
    return 0;
}
