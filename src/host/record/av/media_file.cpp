#include "host/record/av/media_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "host/atomic_output.h"

namespace host::record {

namespace {

[[noreturn]] void failWith(const std::string& name, const std::string& reason) {
    throw OutputError(name + ": cannot be written (" + reason + ")");
}

}  // namespace

MediaFile::MediaFile(std::filesystem::path target, const char* muxer)
    : target_(std::move(target)), name_(target_.string()) {
    std::filesystem::path dir = target_.parent_path();
    if (dir.empty()) dir = ".";
    const std::string pattern = (dir / ("." + target_.filename().string() + ".XXXXXX")).string();
    std::vector<char> temp(pattern.begin(), pattern.end());
    temp.push_back('\0');
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) failWith(name_, std::strerror(errno));
    temp_ = temp.data();
    // mkstemp makes the file private; an output gets the usual mode.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, static_cast<mode_t>(0666 & ~mask));
    ::close(fd);

    // "file:" keeps a name with a colon from being taken for a protocol.
    const std::string url = "file:" + temp_;
    if (avformat_alloc_output_context2(&format_, nullptr, muxer, url.c_str()) < 0 || !format_) {
        discard();
        failWith(name_, std::string("this FFmpeg cannot write ") + muxer);
    }
    const int opened = avio_open(&format_->pb, url.c_str(), AVIO_FLAG_WRITE);
    if (opened < 0) {
        discard();
        failWith(name_, avErrorText(opened));
    }
}

MediaFile::~MediaFile() { discard(); }

void MediaFile::discard() {
    if (format_) {
        // A muxer lets go of what it holds (the GIF muxer its last packet)
        // only in its trailer: written to the file that is dropped anyway.
        if (begun_) av_write_trailer(format_);
        if (format_->pb) avio_closep(&format_->pb);
        avformat_free_context(format_);
        format_ = nullptr;
    }
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        temp_.clear();
    }
}

AVStream& MediaFile::addStream(const AVCodecContext& encoder) {
    AVStream* stream = avformat_new_stream(format_, nullptr);
    if (!stream) failWith(name_, "out of memory");
    check(avcodec_parameters_from_context(stream->codecpar, &encoder), name_, "stream parameters");
    stream->time_base = encoder.time_base;
    stream->avg_frame_rate = encoder.framerate;
    stream->sample_aspect_ratio = encoder.sample_aspect_ratio;
    return *stream;
}

void MediaFile::begin(const std::string& options) {
    AVDictionary* dict = nullptr;
    if (!options.empty()) av_dict_parse_string(&dict, options.c_str(), "=", ":", 0);
    const int written = avformat_write_header(format_, &dict);
    av_dict_free(&dict);
    check(written, name_, "header");
    begun_ = true;
}

void MediaFile::write(AVPacket& packet, AVStream& stream, AVRational timeBase) {
    packet.stream_index = stream.index;
    av_packet_rescale_ts(&packet, timeBase, stream.time_base);
    check(av_interleaved_write_frame(format_, &packet), name_, "muxing");
    if (format_->pb->error < 0) check(format_->pb->error, name_, "writing");
}

void MediaFile::finish() {
    if (!begun_) failWith(name_, "nothing was recorded");
    begun_ = false;  // the trailer is written once, whatever it gives
    check(av_write_trailer(format_), name_, "trailer");
    avio_flush(format_->pb);
    if (format_->pb->error < 0) check(format_->pb->error, name_, "writing");
    check(avio_closep(&format_->pb), name_, "closing");
    // The data reaches the disk before the name points at it.
    const int fd = ::open(temp_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) {
        const int error = errno;
        if (fd >= 0) ::close(fd);
        failWith(name_, std::strerror(error));
    }
    ::close(fd);
    if (std::rename(temp_.c_str(), target_.c_str()) != 0) failWith(name_, std::strerror(errno));
    temp_.clear();
    avformat_free_context(format_);
    format_ = nullptr;
}

}  // namespace host::record
