#include "host/record/av/media_file.h"

namespace host::record {

namespace {

constexpr const char* kNotAFile = "a recording is written to a file, not a device or a pipe";

// The containers are written with seeks (an index at the end, or moved to
// the front): a device or a pipe cannot take them. Refused from what stands
// at the path, before the output opens it: opening a FIFO waits for a reader.
const std::filesystem::path& fileTarget(const std::filesystem::path& target) {
    const OutputPlace::Kind kind = locateOutput(target).kind;
    if (kind == OutputPlace::Kind::InPlace || kind == OutputPlace::Kind::StandardOutput)
        cannotWrite(target.string(), kNotAFile);
    return target;
}

}  // namespace

MediaFile::MediaFile(const std::filesystem::path& target, const char* muxer)
    : output_(fileTarget(target)), name_(target.string()) {
    // Should something else have come to stand at the path meanwhile.
    if (output_.inPlace()) cannotWrite(name_, kNotAFile);
    // libavformat writes the temporary file itself, under its own name;
    // "file:" keeps a name with a colon from being taken for a protocol.
    const std::string url = "file:" + output_.stagedPath();
    if (av().avformat_alloc_output_context2(&format_, nullptr, muxer, url.c_str()) < 0 || !format_)
        cannotWrite(name_, std::string("this FFmpeg cannot write ") + muxer);
    const int opened = av().avio_open(&format_->pb, url.c_str(), AVIO_FLAG_WRITE);
    if (opened < 0) {
        close();
        cannotWrite(name_, avErrorText(opened));
    }
}

MediaFile::~MediaFile() { close(); }

void MediaFile::close() {
    if (!format_) return;
    // A muxer lets go of what it holds (the GIF muxer its last packet) only
    // in its trailer: written to the file that is dropped anyway.
    if (begun_) av().av_write_trailer(format_);
    begun_ = false;
    if (format_->pb) av().avio_closep(&format_->pb);
    av().avformat_free_context(format_);
    format_ = nullptr;
}

AVStream& MediaFile::addStream(const AVCodecContext& encoder) {
    AVStream* stream = av().avformat_new_stream(format_, nullptr);
    if (!stream) cannotWrite(name_, "out of memory");
    check(av().avcodec_parameters_from_context(stream->codecpar, &encoder), name_,
          "stream parameters");
    stream->time_base = encoder.time_base;
    stream->avg_frame_rate = encoder.framerate;
    stream->sample_aspect_ratio = encoder.sample_aspect_ratio;
    return *stream;
}

void MediaFile::tag(const char* key, const std::string& value) {
    check(av().av_dict_set(&format_->metadata, key, value.c_str(), 0), name_, "metadata");
}

void MediaFile::begin(const std::string& options) {
    AVDictionary* dict = nullptr;
    if (!options.empty()) av().av_dict_parse_string(&dict, options.c_str(), "=", ":", 0);
    const int written = av().avformat_write_header(format_, &dict);
    av().av_dict_free(&dict);
    check(written, name_, "header");
    begun_ = true;
}

void MediaFile::write(AVPacket& packet, AVStream& stream, AVRational timeBase) {
    const std::lock_guard lock(writing_);
    packet.stream_index = stream.index;
    av().av_packet_rescale_ts(&packet, timeBase, stream.time_base);
    check(av().av_interleaved_write_frame(format_, &packet), name_, "muxing");
    if (format_->pb->error < 0) check(format_->pb->error, name_, "writing");
}

void MediaFile::finish() {
    if (!begun_) cannotWrite(name_, "nothing was recorded");
    begun_ = false;  // the trailer is written once, whatever it gives
    check(av().av_write_trailer(format_), name_, "trailer");
    av().avio_flush(format_->pb);
    if (format_->pb->error < 0) check(format_->pb->error, name_, "writing");
    check(av().avio_closep(&format_->pb), name_, "closing");
    close();
    // Synced to disk and closed: what is left is to put it in place.
    output_.stage();
}

}  // namespace host::record
