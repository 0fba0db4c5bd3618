// Reads back what a recording wrote, through the same libraries: every
// picture as 0xRRGGBB with its time, and the sound as 16-bit samples.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace record_test {

struct DecodedPicture {
    double seconds = 0;  // presentation time
    double lasts = 0;    // how long it shows, where the file says
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    std::vector<uint8_t> yuv;  // 4:2:0 video as coded: the Y, Cb and Cr planes, packed
};

struct DecodedMedia {
    std::string videoCodec, audioCodec;
    std::string pixelFormat;  // as coded
    size_t pictures = 0;
    std::vector<int16_t> samples;  // mono, 48 kHz
    double duration = 0;           // the container's, or the end of the last picture
    int sarNum = 0, sarDen = 0;    // the sample aspect ratio the container states
    double lastEnd = 0;
};

// Decodes the whole file, handing each picture to `onPicture` in order;
// ADD_FAILURE and an empty result when it cannot.
DecodedMedia decodeMedia(const std::filesystem::path& file,
                         const std::function<void(const DecodedPicture&)>& onPicture = {});

// The lag, in samples within +-range, at which `recorded` best matches
// `reference` from its sample `first` on (the peak of their cross-correlation).
long bestLag(const std::vector<int16_t>& recorded, const std::vector<int16_t>& reference,
             uint64_t first = 0, long range = 480);

// The peak signal-to-noise ratio of `b` against `a` (same size), in dB over
// every sample; 99 when they are equal.
double psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b);

// An 0xRRGGBB picture as 4:2:0 video codes it (BT.709, video range): the
// reference a decoded video frame is measured against, as video PSNR is.
std::vector<uint8_t> toYuv420(const std::vector<uint32_t>& rgb, int width, int height);

}  // namespace record_test
