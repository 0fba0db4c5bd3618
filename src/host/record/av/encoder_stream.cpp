#include "host/record/av/encoder_stream.h"

#include <cstring>

namespace host::record {

namespace {

// Matroska (and WebM) carries an encoder's delay (Opus's pre-skip) in the
// track's CodecDelay, which libavformat writes from the encoder's
// initial_padding, and expects the track's blocks to start at 0. The encoder
// stamps its first packets that much before 0; left so, the muxer would move
// every stream later to make them non-negative, the pictures included. MP4
// takes them as they are, in an edit list.
int64_t carriedDelay(const MediaFile& file, const AVCodecContext& encoder) {
    const char* muxer = file.muxerName();
    const bool matroska = std::strcmp(muxer, "matroska") == 0 || std::strcmp(muxer, "webm") == 0;
    return matroska && encoder.codec_type == AVMEDIA_TYPE_AUDIO ? encoder.initial_padding : 0;
}

}  // namespace

EncoderStream::EncoderStream(MediaFile& file, CodecContextPtr encoder)
    : file_(file),
      encoder_(std::move(encoder)),
      stream_(file.addStream(*encoder_)),
      packet_(allocPacket(file.name())),
      delay_(carriedDelay(file, *encoder_)) {}

void EncoderStream::send(const AVFrame& frame) {
    check(av().avcodec_send_frame(encoder_.get(), &frame), file_.name(), "encoding");
    drain();
}

void EncoderStream::flush() {
    check(av().avcodec_send_frame(encoder_.get(), nullptr), file_.name(), "encoding");
    drain();
}

void EncoderStream::drain() {
    while (true) {
        const int got = av().avcodec_receive_packet(encoder_.get(), packet_.get());
        if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return;
        check(got, file_.name(), "encoding");
        if (packet_->pts != AV_NOPTS_VALUE) packet_->pts += delay_;
        if (packet_->dts != AV_NOPTS_VALUE) packet_->dts += delay_;
        file_.write(*packet_, stream_, encoder_->time_base);
        av().av_packet_unref(packet_.get());
    }
}

}  // namespace host::record
