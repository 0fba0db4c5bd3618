// The picture of a recording as a video stream (or an animated PNG): every
// frame the display's picture drawn by the sharp scaler at the recording's
// size, converted to the codec's pixels and encoded. Only the rows whose
// source rows changed are drawn and converted again.
#pragma once

#include <cstdint>

#include "host/picture_size.h"
#include "host/record/av/encoder_stream.h"
#include "host/record/frame_timing.h"
#include "host/record/record_format.h"
#include "host/sharp_scaler.h"
#include "pc/frame.h"

namespace host::record {

class VideoTrack {
   public:
    // Frames at instants counted in `timeBase` units (the frame rate for video,
    // milliseconds for APNG). Adds the stream to the file.
    VideoTrack(MediaFile& file, RecordFormat format, Size size, Rate timeBase);
    ~VideoTrack();

    // `count` frames from instant `first` on show `picture`.
    void show(const pc::Frame& picture, uint64_t first, uint64_t count);
    // No more frames; `endInstant` is where the last one stops showing.
    void finish(uint64_t endInstant);

   private:
    void draw(const pc::Frame& picture);
    void convertRows(int first, int end);

    MediaFile& file_;
    Size size_;
    Rate timeBase_;
    EncoderStream stream_;
    SharpScaler scaler_;
    Size source_;
    std::vector<uint32_t> rgb_;  // the scaled picture, 0xRRGGBB
    FramePtr frame_;             // in the codec's pixels
    struct Converter;
    std::unique_ptr<Converter> converter_;
    uint64_t lastInstant_ = 0;
    bool any_ = false;
};

}  // namespace host::record
