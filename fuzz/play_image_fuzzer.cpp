// Plays a damaged image on the PC model. The input is either a whole image
// file (its reserved first byte chooses the keystroke's time) or a first byte
// for the keystroke's time followed by damage records laid over the built-in
// image. Frames of the display are taken and the sound is rendered as the
// front ends would. Every run must end or reach the stop time, inside every
// table and buffer, without spinning in place, and a run that ended must have put the machine back:
// text mode, speaker off, return code 0. The fields the player only reads
// must be as they were.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <span>

#include "image/default_image.h"
#include "image/image_file.h"
#include "support/bounded_play.h"
#include "support/image_damage.h"
#include "support/untouched_fields.h"

namespace {

constexpr uint64_t kMs = 1'000'000;
constexpr uint64_t kKeyStepNs = 16 * kMs;  // the key at 0 to 4.1 s
constexpr uint64_t kStopNs = 5000 * kMs;
constexpr size_t kMaxRecords = 256;

const intro::IntroImage& builtIn() {
    static const auto image = std::make_unique<intro::IntroImage>(intro::makeDefaultImage());
    return *image;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto image = std::make_unique<intro::IntroImage>(builtIn());
    uint8_t keyByte = 0;
    if (size == intro::kImageFileSize) {
        *image = intro::imageFromBytes(std::span(data, size), "input");
        keyByte = image->blocks[0];
    } else {
        testing_damage::SpanSource source{data, size};
        keyByte = source.next();
        testing_damage::damageImage(*image, source, kMaxRecords);
    }
    const auto before = std::make_unique<intro::IntroImage>(*image);
    // Rendering the sound costs as much as the run; odd key bytes ask for it.
    const testing_damage::Watch watch{.frameEvery = 35, .sound = (keyByte & 1) != 0};
    const auto outcome = testing_damage::playBounded(*image, keyByte * kKeyStepNs, kStopNs, watch);
    if (outcome.spun) std::abort();
    if (const auto part = testing_damage::changedReadOnlyPart(*before, *image); !part.empty()) {
        std::fprintf(stderr, "the player wrote %s\n", part.c_str());
        std::abort();
    }
    if (outcome.ended && (outcome.returnCode != 0 || outcome.mode != 0x03 || outcome.gate != 0))
        std::abort();
    return 0;
}
