#include "host/record/av/encoder_stream.h"

namespace host::record {

EncoderStream::EncoderStream(MediaFile& file, CodecContextPtr encoder)
    : file_(file),
      encoder_(std::move(encoder)),
      stream_(file.addStream(*encoder_)),
      packet_(allocPacket(file.name())) {}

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
        file_.write(*packet_, stream_, encoder_->time_base);
        av().av_packet_unref(packet_.get());
    }
}

}  // namespace host::record
