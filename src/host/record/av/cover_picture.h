// An MP4's cover: one picture of the intro, stored as PNG in an attached
// picture stream, which players, file browsers and chats show for the file
// while the video itself still starts with the run's first picture. It is
// drawn as the video's frames are, at their size, the picture in its area
// on black.
#pragma once

#include "host/picture/picture_size.h"
#include "host/picture/sharp_scaler.h"
#include "host/record/av/av_support.h"
#include "host/record/av/media_file.h"
#include "host/record/picture_area.h"
#include "pc/frame.h"

namespace host::record {

class CoverPicture {
   public:
    // Adds the stream, before the file's header.
    CoverPicture(MediaFile& file, Size size, PictureArea area);

    // Encodes `picture` and writes it as the cover, once.
    void write(const pc::Frame& picture);
    bool written() const { return written_; }

   private:
    MediaFile& file_;
    Size size_;
    PictureArea area_;
    AVStream* stream_ = nullptr;
    bool written_ = false;
};

}  // namespace host::record
