// The command line of introplay.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/cli/command_line.h"
#include "host/record/record_options.h"

namespace host {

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
    int volume = 50;           // 0 to 100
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

// The arguments after the program name. Throws UsageError.
Options parseOptions(const std::vector<std::string>& args);

// A whole number from `lowest` to `highest` in plain decimal digits, as
// given for `option`. Throws UsageError naming it.
int parseWhole(const std::string& text, const std::string& option, int lowest, int highest);

// Emulated seconds as given on the command line ("1.5", "20", "0.25e1"),
// to nanoseconds, rounded to the nearest. Throws UsageError naming `option`.
uint64_t parseSeconds(const std::string& text, const std::string& option);

// The text of --help.
std::string usageText();

}  // namespace host
