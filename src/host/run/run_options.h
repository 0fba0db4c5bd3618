// What a run of introplay is asked for, however it was given: the image,
// the keys, the outputs and the window's settings. The command line fills it
// in (host/cli/options.h); the front ends and the outputs read it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/picture/picture_size.h"
#include "host/run/sharing_level.h"

namespace host {

// What the command line asks of a recording, as given.
struct RecordOptions {
    std::optional<std::filesystem::path> file;  // --record
    std::optional<std::string> size;            // --record-size WxH, checked with the format
    std::optional<int> fps;                     // --fps N
    std::optional<uint64_t> tailNs;             // --record-tail SECONDS
    std::optional<bool> stretch;                // --record-fit keep|stretch
    std::optional<double> gainDb;               // --record-gain DB
    bool force = false;                         // --force: whatever the free space
    std::optional<std::string> title;           // --title TEXT (the program: the image's name)
    std::optional<uint64_t> posterNs;           // --poster SECONDS (the program: the poster's)
};

namespace record {
// How long the final text screen is held after the intro ends, by default.
inline constexpr uint64_t kDefaultTailNs = 2'000'000'000;
}  // namespace record

struct ScreenshotRequest {
    uint64_t timeNs = 0;
    std::filesystem::path file;
};

struct Options {
    std::optional<std::filesystem::path> image;  // none: the built-in image
    bool headless = false;
    std::vector<uint64_t> keyAtNs;  // in the order given
    std::optional<uint64_t> untilNs;
    std::vector<ScreenshotRequest> screenshots;
    std::optional<Size> screenshotSize;  // --screenshot-size: 4:3, scaled as the window scales
    std::optional<std::filesystem::path> wav;
    std::optional<std::filesystem::path> textScreen;
    std::optional<std::filesystem::path> dosScreen;
    std::optional<std::filesystem::path> events;
    RecordOptions record;  // --record and the options that go with it
    std::optional<std::filesystem::path> writeImage;
    bool check = false;
    // The window player's own options.
    bool fullscreen = false;
    std::optional<int> scale;  // the window's size in multiples of 320 x 240 (1 to 16)
    bool noAspect = false;     // square pixels instead of a 4:3 picture
    int volume = kDefaultVolume;  // 0 to 100
    bool mute = false;
    bool reload = false;  // play the image file again whenever it changes
    bool verbose =
        false;  // the libraries' own messages (SDL, ALSA, the display's) on standard error
    // What --help or --version prints instead of a run.
    std::optional<std::string> answer;

    // The options that make a run of the intro (as opposed to --check,
    // --write-image, --help and --version, which end before it).
    bool asksForRun() const { return !check && !writeImage && !answer; }
};

}  // namespace host
