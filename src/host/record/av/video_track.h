// The picture of a recording as a video stream (or an animated PNG): every
// frame the display's picture drawn by the sharp scaler at the recording's
// size in the codec's pixels (4:2:0 video straight from the display's
// pixels, host/picture/yuv_scaler.h) and encoded. Only the rows whose source rows
// changed are drawn again. The encoder is fed from a thread of its own, so
// that the next picture is drawn while it takes the last.
#pragma once

#include <cstdint>

#include "host/picture/picture_size.h"
#include "host/picture/sharp_scaler.h"
#include "host/picture/yuv_scaler.h"
#include "host/record/av/encoder_stream.h"
#include "host/record/frame_timing.h"
#include "host/record/picture_area.h"
#include "host/record/record_format.h"
#include "host/record/worker.h"
#include "pc/frame.h"

namespace host::record {

class VideoTrack {
   public:
    // Frames of `size` at instants counted in `timeBase` units (the frame
    // rate for video, milliseconds for APNG), the picture drawn in `area` of
    // them and the rest black. Adds the stream to the file.
    VideoTrack(MediaFile& file, const RecordFormat& format, Size size, PictureArea area,
               Rate timeBase);
    ~VideoTrack();

    // `count` frames from instant `first` on show `picture`.
    void show(const pc::Frame& picture, uint64_t first, uint64_t count);
    // No more frames; `endInstant` is where the last one stops showing.
    void finish(uint64_t endInstant);

   private:
    void draw(const pc::Frame& picture);
    void fillBlack();

    MediaFile& file_;
    Size size_;
    PictureArea area_;
    Rate timeBase_;
    EncoderStream stream_;
    SharpScaler scaler_;
    YuvScaler yuvScaler_;
    Size source_;
    std::vector<uint32_t> rgb_;  // the scaled picture (the area), 0xRRGGBB, for RGB24
    FramePtr frame_;             // in the codec's pixels
    uint64_t lastInstant_ = 0;
    bool any_ = false;
    Worker encoding_;  // last: it goes first, while the stream is still there
};

}  // namespace host::record
