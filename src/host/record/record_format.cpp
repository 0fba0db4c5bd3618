/*
 * Turns a recording's file name into its row of kRecordFormats, and its size text into a checked
 * Size. The lookup and the list in its error message walk the same table, so a new row reaches
 * both. Input that fits no row or breaks a size rule ends in a UsageError.
 */
#include "host/record/record_format.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "host/files/usage_error.h"
#include "host/picture/scaled_picture.h"

namespace host::record {

namespace {

constexpr int kMinSide = 16;
constexpr int kMaxWidth = 7680;
constexpr int kMaxHeight = 4320;

}  // namespace

std::string recordFormatList() {
    std::string list;
    for (const RecordFormat& f : kRecordFormats) {
        if (!list.empty()) list += ", ";
        std::string names;
        // A format with one extension leaves the second slot empty; APNG fills both and reads
        // ".png or .apng (animated PNG)".
        for (const std::string_view e : f.extensions)
            if (!e.empty()) names += (names.empty() ? "" : " or ") + std::string(e);
        list += names;
        if (!f.summary.empty()) list += " (" + std::string(f.summary) + ")";
    }
    return list;
}

const RecordFormat& recordFormatFor(const std::filesystem::path& file) {
    std::string extension = file.extension().string();
    // Taken as unsigned char because std::tolower is undefined for negative values other than EOF.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Empty slots must be skipped: a file name without an extension would otherwise match MP4's
    // unused one. The reference returned is into the static table, so it stays valid.
    for (const RecordFormat& f : kRecordFormats)
        for (const std::string_view e : f.extensions)
            if (!e.empty() && extension == e) return f;
    throw UsageError("introplay: --record " + file.string() +
                     ": unknown format; the file name ends in " + recordFormatList());
}

Size parseRecordSize(const std::string& text, const RecordFormat& format) {
    const auto fail = [&](const std::string& why) -> UsageError {
        return UsageError("introplay: --record-size " + text + ": " + why);
    };
    const std::optional<Size> size = parseSizeText(text);
    if (!size) throw fail("expected WIDTHxHEIGHT, such as 1440x1080");
    const auto [width, height] = *size;
    if (width < kMinSide || width > kMaxWidth || height < kMinSide || height > kMaxHeight)
        throw fail("the size is " + std::to_string(kMinSide) + " to " + std::to_string(kMaxWidth) +
                   " by " + std::to_string(kMinSide) + " to " + std::to_string(kMaxHeight));
    // 1441x1080 passes the range check but is refused here for MP4; Matroska takes it.
    if (format.subsampled && (width % 2 != 0 || height % 2 != 0))
        throw fail("width and height must be even for " + std::string(format.name) + " video");
    return *size;
}

}  // namespace host::record
