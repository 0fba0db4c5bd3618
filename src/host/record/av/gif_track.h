// The picture of a recording as an animated GIF. Each frame stores only the
// rectangle that changed since the frame before, its unchanged pixels
// transparent over the frame before, with a colour table of exactly the
// colours that changed (the DAC's, as the display shows them), so a picture
// of 256 colours or fewer comes out exact and undithered. What changed is
// found in the display's own pixels, which the output's pixels are scaled
// from by whole taps (nearestTaps).
//
// libavcodec's GIF encoder writes each rectangle (its LZW data and its local
// colour table); libavformat's GIF muxer writes the file and each frame's
// delay from the frame times, in hundredths of a second.
#pragma once

#include <cstdint>
#include <vector>

#include "host/picture/indexed_picture.h"
#include "host/picture/picture_size.h"
#include "host/record/av/av_support.h"
#include "host/record/av/media_file.h"
#include "host/record/picture_area.h"
#include "host/record/record_format.h"

namespace host::record {

class GifTrack {
   public:
    // A GIF screen of `size`, the picture drawn in `area` of it on black.
    GifTrack(MediaFile& file, const RecordFormat& format, Size size, PictureArea area);

    // A frame at `instant` (hundredths of a second from the first) showing
    // `picture`; false, and nothing written, when it shows nothing new.
    bool show(const IndexedPicture& picture, uint64_t instant);
    // The last frame lasts until `endInstant`.
    void finish(uint64_t endInstant);

   private:
    struct Box {
        int x0, y0, x1, y1;  // [x0, x1) x [y0, y1), in the picture area's pixels
    };
    void encodeBox(const IndexedPicture& picture, const Box& box, uint64_t instant);

    MediaFile& file_;
    Size size_;
    PictureArea area_;
    AVStream* stream_ = nullptr;
    PacketPtr packet_;
    Size source_;
    std::vector<int> columns_, rows_;  // output pixel i shows source pixel taps[i]
    std::vector<uint32_t> shown_;      // what the GIF shows of each source pixel, 0xRRGGBB
    std::vector<uint8_t> shownRow_, shownColumn_;  // the source rows and columns that show
    uint64_t lastInstant_ = 0;
    bool any_ = false;
};

}  // namespace host::record
