// What a recording is written as, chosen by the file's extension: each
// format is one row of kRecordFormats, and everything that differs between
// formats is read from its row (the names are FFmpeg's).
#pragma once

#include <array>
#include <cstdint>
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
    std::string_view name{};                       // in messages: "MP4"
    std::array<std::string_view, 2> extensions{};  // the file names it is chosen by (any case)
    std::string_view summary{};                    // after the extensions in --help; may be empty
    RecordKind kind = RecordKind::Video;
    std::string_view muxer{};         // libavformat's container
    std::string_view muxerOptions{};  // "key=value:..." for the container
    std::string_view videoCodec{};    // libavcodec's encoder
    std::string_view pixels{};        // its pixel format ("pal8": each frame's own palette)
    std::string_view videoOptions{};  // the encoder's options, generic ("g", "threads") and its own
    std::string_view soundCodec{};    // empty: no sound
    std::string_view samples{};       // its sample format
    std::string_view soundOptions{};
    bool subsampled = false;  // colour at half resolution: even sides only
    bool sharedGain = false;  // its sound at the sharing level unless --record-gain says otherwise
    bool cover = false;       // a cover picture (an attached picture stream) beside the video
    bool titled = false;      // a title and the program's name in its metadata
    Size defaultSize{};       // unless --record-size says otherwise
    int delayUnits = 0;       // an animation's frame delays count 1/delayUnits s ...
    int minDelay = 0;         // ... and are at least this many (browsers stretch shorter ones)
    // The bytes a second of the showcase takes at defaultSize and the
    // display's rate, measured (`introplay showcase.img --headless --key-at 57
    // --record r.EXT`, the file's size over its 59.9 s): what the free space is
    // weighed against before a long recording.
    int64_t bytesPerSecond = 0;
};

// x264 at veryfast with its constant quality keeps the picture above 40 dB
// PSNR with eight threads, as fast as with one a core and in far less
// memory (each thread holds frames), and the same file on every machine;
// its lookahead, one thread by default, would hold back the frame threads
// at 1440 x 1080, so it has three. The lossless FFV1 and the PNG frames
// trade size for speed at low effort. A video key frame every 2 s or so,
// for seeking in a player.
inline constexpr RecordFormat kRecordFormats[] = {
    {.name = "MP4",
     .extensions = {".mp4"},
     .summary = "H.264 and AAC",
     .kind = RecordKind::Video,
     .muxer = "mp4",
     .muxerOptions = "movflags=+faststart",  // the index up front: a browser plays while it loads
     .videoCodec = "libx264",
     .pixels = "yuv420p",
     .videoOptions =
         "threads=8:g=140:preset=veryfast:crf=20:profile=high:x264-params=lookahead-threads=3",
     .soundCodec = "aac",
     .samples = "fltp",
     .soundOptions = "b=128000",
     .subsampled = true,
     .sharedGain = true,
     .cover = true,
     .titled = true,
     .defaultSize = {1440, 1080},
     .bytesPerSecond = 448'000},
    {.name = "WebM",
     .extensions = {".webm"},
     .summary = "VP9 and Opus",
     .kind = RecordKind::Video,
     .muxer = "webm",
     .videoCodec = "libvpx-vp9",
     .pixels = "yuv420p",
     .videoOptions = "g=140:b=0:deadline=realtime:cpu-used=8:row-mt=1:crf=30:tile-columns=2",
     .soundCodec = "libopus",
     .samples = "flt",
     .soundOptions = "b=96000",
     .subsampled = true,
     .sharedGain = true,
     .titled = true,
     .defaultSize = {1440, 1080},
     .bytesPerSecond = 780'000},
    {.name = "Matroska",
     .extensions = {".mkv"},
     .summary = "lossless FFV1 and FLAC",
     .kind = RecordKind::Video,
     .muxer = "matroska",
     .videoCodec = "ffv1",
     .pixels = "bgr0",
     .videoOptions = "g=1:level=3:slices=24:slicecrc=1:coder=range_def",
     .soundCodec = "flac",
     .samples = "s16",
     .soundOptions = "b=0",
     .defaultSize = {1440, 1080},
     .bytesPerSecond = 12'130'000},
    {.name = "GIF",
     .extensions = {".gif"},
     .kind = RecordKind::Animation,
     .muxer = "gif",
     .videoCodec = "gif",
     .pixels = "pal8",
     .defaultSize = {640, 480},
     .delayUnits = 100,
     .minDelay = 2,
     .bytesPerSecond = 205'000},
    {.name = "APNG",
     .extensions = {".png", ".apng"},
     .summary = "animated PNG",
     .kind = RecordKind::Animation,
     .muxer = "apng",
     .muxerOptions = "plays=0",
     .videoCodec = "apng",
     .pixels = "rgb24",
     .videoOptions = "compression_level=3:pred=mixed",
     .defaultSize = {640, 480},
     .delayUnits = 1000,
     .minDelay = 11,
     .bytesPerSecond = 2'090'000},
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
