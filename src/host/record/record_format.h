// What a recording is written as, chosen by the file's extension.
#pragma once

#include <filesystem>
#include <string>

#include "host/picture_size.h"

namespace host::record {

enum class RecordFormat {
    Mp4,   // H.264 (yuv420p) and AAC: plays everywhere
    WebM,  // VP9 and Opus
    Mkv,   // FFV1 (RGB) and FLAC: every pixel and sample exact
    Gif,   // animated GIF, each frame's own palette
    Apng,  // animated PNG (.png or .apng), lossless
};

// The format for that file name's extension (any case); throws UsageError
// that lists the formats when there is none.
RecordFormat recordFormatFor(const std::filesystem::path& file);

// The formats, for the usage line and --help.
std::string recordFormatList();

// The picture's size unless --record-size says otherwise: 1440 x 1080 for
// video, 640 x 480 for the animated pictures.
Size defaultRecordSize(RecordFormat format);

// --record-size "WxH" (16 to 7,680 by 16 to 4,320; even for the formats whose
// colour is subsampled). Throws UsageError.
Size parseRecordSize(const std::string& text, RecordFormat format);

bool isVideo(RecordFormat format);  // a video file with sound (not GIF or APNG)
// Its colour is subsampled 4:2:0 (MP4, WebM): the picture's sides are even.
bool isSubsampled(RecordFormat format);

}  // namespace host::record
