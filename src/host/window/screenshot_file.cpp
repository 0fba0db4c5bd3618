/*
 * Names numbered files in a directory and writes screenshots under those names. The next number
 * comes from a scan of the names present, with nothing remembered between calls, so a file must
 * exist before the next call for its number to count as taken.
 */
#include "host/window/screenshot_file.h"

#include <algorithm>
#include <string>

#include "host/files/atomic_output.h"
#include "host/files/png_writer.h"
#include "host/picture/scaled_picture.h"

namespace host::window {

namespace {
constexpr const char* kPrefix = "introplay-";
constexpr const char* kSuffix = ".png";
constexpr long kHighest = 999999;

// The number in a name introplay-<digits><suffix>, or -1.
long numberIn(const std::string& name, const std::string& suffix) {
    const std::string prefix = kPrefix;
    // The name must be longer than prefix and suffix together, which leaves at least one digit:
    // "introplay-0042.png" gives 42.
    if (name.size() <= prefix.size() + suffix.size() || name.rfind(prefix, 0) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return -1;
    const std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    // Six digits at most keep std::stol within range; longer numbers are ignored.
    if (digits.size() > 6 || digits.find_first_not_of("0123456789") != std::string::npos) return -1;
    return std::stol(digits);
}
}  // namespace

std::filesystem::path nextScreenshotPath(const std::filesystem::path& directory) {
    return nextNumberedPath(directory, kSuffix);
}

std::filesystem::path nextNumberedPath(const std::filesystem::path& directory,
                                       const std::string& suffix) {
    long highest = 0;
    std::error_code ec;
    // Errors go to ec instead of being thrown: a directory that cannot be read ends the scan, and
    // with no number found the result is 0001.
    for (std::filesystem::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec))
        highest = std::max(highest, numberIn(it->path().filename().string(), suffix));
    if (highest >= kHighest)
        throw OutputError((directory / kPrefix).string() + "*" + suffix + ": no number is left");
    std::string number = std::to_string(highest + 1);
    // Pads to four digits: 42 becomes "0042", 12345 stays as it is.
    if (number.size() < 4) number.insert(0, 4 - number.size(), '0');
    return directory / (std::string(kPrefix) + number + suffix);
}

std::filesystem::path saveScreenshot(const std::filesystem::path& directory, const pc::Frame& frame,
                                     Size size) {
    const std::filesystem::path path = nextScreenshotPath(directory);
    if (size.width > 0 && size.height > 0 && size != Size{frame.width, frame.height})
        writePng(path, scaledPicture(frame, size));
    else
        writePng(path, frame, fourByThreeRatio(frame.width, frame.height));
    return path;
}

}  // namespace host::window
