// One encoder feeding one stream of a media file: frames go in, and every
// packet the encoder gives back is written to the file.
#pragma once

#include "host/record/av/av_support.h"
#include "host/record/av/media_file.h"

namespace host::record {

class EncoderStream {
   public:
    // Takes the opened encoder and adds its stream to the file.
    EncoderStream(MediaFile& file, CodecContextPtr encoder);

    AVCodecContext& encoder() { return *encoder_; }
    // Encodes one frame (its pts in the encoder's time base) and writes
    // what comes out.
    void send(const AVFrame& frame);
    // Drains the encoder at the end.
    void flush();

   private:
    void drain();

    MediaFile& file_;
    CodecContextPtr encoder_;
    AVStream& stream_;
    PacketPtr packet_;
    int64_t delay_;  // added to every packet's times, in the encoder's time base
};

}  // namespace host::record
