// A media file written through libavformat: the muxer writes to a temporary
// name in the target's directory, which finish() renames over the target.
// Dropped before that (an error, a run cut short), it leaves nothing behind.
#pragma once

#include <filesystem>
#include <string>

#include "host/record/av/av_support.h"

namespace host::record {

class MediaFile {
   public:
    // `muxer` is libavformat's name for the container ("mp4", "gif", ...).
    // Creates the temporary file; throws OutputError naming the target.
    MediaFile(std::filesystem::path target, const char* muxer);
    ~MediaFile();
    MediaFile(const MediaFile&) = delete;
    MediaFile& operator=(const MediaFile&) = delete;

    // A stream with the parameters and time base of an opened encoder.
    AVStream& addStream(const AVCodecContext& encoder);
    // The header, with the muxer's options ("key=value:key=value").
    void begin(const std::string& options = "");
    // A packet of `stream`, its times in `timeBase`; interleaved by time.
    void write(AVPacket& packet, AVStream& stream, AVRational timeBase);
    // The trailer; then the file is synced and renamed over the target.
    void finish();

    AVFormatContext& context() { return *format_; }
    // The target, for messages.
    const std::string& name() const { return name_; }

   private:
    void discard();

    std::filesystem::path target_;
    std::string name_;
    std::string temp_;
    AVFormatContext* format_ = nullptr;
    bool begun_ = false;
};

}  // namespace host::record
