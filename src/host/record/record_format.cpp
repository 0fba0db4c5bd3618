#include "host/record/record_format.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "host/cli/command_line.h"

namespace host::record {

namespace {

struct Extension {
    const char* text;
    RecordFormat format;
};
constexpr Extension kExtensions[] = {
    {".mp4", RecordFormat::Mp4}, {".webm", RecordFormat::WebM}, {".mkv", RecordFormat::Mkv},
    {".gif", RecordFormat::Gif}, {".png", RecordFormat::Apng},  {".apng", RecordFormat::Apng},
};

constexpr int kMinSide = 16;
constexpr int kMaxWidth = 7680;
constexpr int kMaxHeight = 4320;

std::optional<int> parseSide(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

}  // namespace

std::string recordFormatList() {
    return ".mp4 (H.264 and AAC), .webm (VP9 and Opus), .mkv (lossless FFV1 and FLAC), "
           ".gif, .png or .apng (animated PNG)";
}

RecordFormat recordFormatFor(const std::filesystem::path& file) {
    std::string extension = file.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const auto& e : kExtensions)
        if (extension == e.text) return e.format;
    throw UsageError("introplay: --record " + file.string() +
                     ": unknown format; the file name ends in " + recordFormatList());
}

Size defaultRecordSize(RecordFormat format) {
    return isVideo(format) ? Size{1440, 1080} : Size{640, 480};
}

bool isVideo(RecordFormat format) {
    return format == RecordFormat::Mp4 || format == RecordFormat::WebM ||
           format == RecordFormat::Mkv;
}

bool isSubsampled(RecordFormat format) {
    return format == RecordFormat::Mp4 || format == RecordFormat::WebM;
}

Size parseRecordSize(const std::string& text, RecordFormat format) {
    const auto fail = [&](const std::string& why) -> UsageError {
        return UsageError("introplay: --record-size " + text + ": " + why);
    };
    const size_t x = text.find_first_of("xX");
    if (x == std::string::npos) throw fail("expected WIDTHxHEIGHT, such as 1440x1080");
    const auto width = parseSide(std::string_view(text).substr(0, x));
    const auto height = parseSide(std::string_view(text).substr(x + 1));
    if (!width || !height) throw fail("expected WIDTHxHEIGHT, such as 1440x1080");
    if (*width < kMinSide || *width > kMaxWidth || *height < kMinSide || *height > kMaxHeight)
        throw fail("the size is " + std::to_string(kMinSide) + " to " + std::to_string(kMaxWidth) +
                   " by " + std::to_string(kMinSide) + " to " + std::to_string(kMaxHeight));
    if (isSubsampled(format) && (*width % 2 != 0 || *height % 2 != 0))
        throw fail("width and height must be even for " +
                   std::string(format == RecordFormat::Mp4 ? "MP4" : "WebM") + " video");
    return {*width, *height};
}

}  // namespace host::record
