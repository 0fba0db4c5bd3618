// What a recording is written as, chosen by the file's extension: each
// format is one row of kRecordFormats, and everything that differs between
// formats is read from its row (the names are FFmpeg's).
#pragma once

#include <array>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "host/picture/picture_size.h"

namespace host::record {

enum class RecordKind {
    Video,      // a frame at every instant of the frame rate, with sound
    Animation,  // a frame when the picture changed, held for a minimum time; no sound
};

struct RecordFormat {
    std::string_view name;                       // in messages: "MP4"
    std::array<std::string_view, 2> extensions;  // the file names it is chosen by (any case)
    std::string_view summary;                    // after the extensions in --help; may be empty
    RecordKind kind;
    std::string_view muxer;         // libavformat's container
    std::string_view muxerOptions;  // "key=value:..." for the container
    std::string_view videoCodec;    // libavcodec's encoder
    std::string_view pixels;        // its pixel format ("pal8": each frame's own palette)
    std::string_view videoOptions;  // the encoder's options, generic ("g", "threads") and its own
    std::string_view soundCodec;    // empty: no sound
    std::string_view samples;       // its sample format
    std::string_view soundOptions;
    bool subsampled;    // colour at half resolution: even sides only
    Size defaultSize;   // unless --record-size says otherwise
    int delayUnits;     // an animation's frame delays count 1/delayUnits s ...
    int minDelay;       // ... and are at least this many (browsers stretch shorter ones)
};

// x264 at veryfast with its constant quality keeps the picture above 40 dB
// PSNR with eight threads, as fast as with one a core and in far less
// memory (each thread holds frames); its lookahead, one thread by default,
// would hold back the frame threads at 1440 x 1080, so it has three. The
// lossless FFV1 and the PNG frames trade size for speed at low effort. A
// video key frame every 2 s or so, for seeking in a player.
inline constexpr RecordFormat kRecordFormats[] = {
    {"MP4", {".mp4"}, "H.264 and AAC", RecordKind::Video,
     "mp4", "movflags=+faststart",  // the index up front: a browser plays while it loads
     "libx264", "yuv420p",
     "threads=8:g=140:preset=veryfast:crf=20:profile=high:x264-params=lookahead-threads=3",
     "aac", "fltp", "b=128000", true, {1440, 1080}, 0, 0},
    {"WebM", {".webm"}, "VP9 and Opus", RecordKind::Video, "webm", "",
     "libvpx-vp9", "yuv420p", "g=140:b=0:deadline=realtime:cpu-used=8:row-mt=1:crf=30:tile-columns=2",
     "libopus", "s16", "b=96000", true, {1440, 1080}, 0, 0},
    {"Matroska", {".mkv"}, "lossless FFV1 and FLAC", RecordKind::Video, "matroska", "",
     "ffv1", "bgr0", "g=1:level=3:slices=24:slicecrc=1:coder=range_def",
     "flac", "s16", "b=0", false, {1440, 1080}, 0, 0},
    {"GIF", {".gif"}, "", RecordKind::Animation, "gif", "",
     "gif", "pal8", "", "", "", "", false, {640, 480}, 100, 2},
    {"APNG", {".png", ".apng"}, "animated PNG", RecordKind::Animation, "apng", "plays=0",
     "apng", "rgb24", "compression_level=3:pred=mixed", "", "", "", false, {640, 480}, 1000, 11},
};

// The format for that file name's extension (any case); throws UsageError
// that lists the formats when there is none.
const RecordFormat& recordFormatFor(const std::filesystem::path& file);

// The formats, for the usage line and --help.
std::string recordFormatList();

// --record-size "WxH" (16 to 7,680 by 16 to 4,320; even for the formats whose
// colour is subsampled). Throws UsageError.
Size parseRecordSize(const std::string& text, const RecordFormat& format);

}  // namespace host::record
