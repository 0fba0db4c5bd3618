// A media file written through libavformat, by the rules every output of the
// tools follows (host/files/atomic_output.h): the muxer writes to a temporary file
// beside the target, which is put in place once complete; dropped before
// that (an error, a run cut short, a signal), it leaves nothing behind.
#pragma once

#include <filesystem>
#include <mutex>
#include <string>

#include "host/files/atomic_output.h"
#include "host/record/av/av_support.h"

namespace host::record {

class MediaFile {
   public:
    // `muxer` is libavformat's name for the container ("mp4", "gif", ...).
    // Creates the temporary file; throws OutputError naming the target.
    MediaFile(const std::filesystem::path& target, const char* muxer);
    ~MediaFile();
    MediaFile(const MediaFile&) = delete;
    MediaFile& operator=(const MediaFile&) = delete;

    // A stream with the parameters and time base of an opened encoder.
    AVStream& addStream(const AVCodecContext& encoder);
    // A tag of the file's metadata ("title", "comment"), before begin().
    void tag(const char* key, const std::string& value);
    // The header, with the muxer's options ("key=value:key=value").
    void begin(const std::string& options = "");
    // A packet of `stream`, its times in `timeBase`; interleaved by time.
    // The streams' encoders may write from threads of their own.
    void write(AVPacket& packet, AVStream& stream, AVRational timeBase);
    // The trailer: the file is complete and on disk, to be put in place
    // through output().
    void finish();

    AtomicOutput& output() { return output_; }
    AVFormatContext& context() { return *format_; }
    // libavformat's name for the container ("mp4", "webm", ...).
    const char* muxerName() const { return format_->oformat->name; }
    // The target, for messages.
    const std::string& name() const { return name_; }

   private:
    void close();

    AtomicOutput output_;
    std::string name_;
    AVFormatContext* format_ = nullptr;
    bool begun_ = false;
    std::mutex writing_;
};

}  // namespace host::record
