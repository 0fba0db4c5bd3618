// The sharp scaler's picture (host/picture/sharp_scaler.h) drawn straight into the
// planes of 4:2:0 video: BT.709 colours in the video range, a chroma sample
// for each 2 x 2 block of pixels, taken as libswscale takes it (the mean of
// the block's two columns, and of its rows with their neighbours above and
// below weighted 1, 3, 3, 1, which centres it). Each of the display's own pixels is
// converted once, and the planes are scaled from there with the sharp
// scaler's taps (the chroma planes averaging each block): what converting
// the scaled RGB picture gives, to within a level, at a small part of the
// work, since the display's picture has a twentieth of the pixels of a
// 1440 x 1080 frame. Only the rows whose source rows changed since the last
// picture drawn are drawn again.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "host/picture/picture_size.h"
#include "host/picture/row_changes.h"
#include "host/picture/sharp_scaler.h"
#include "pc/frame.h"

namespace host {

class YuvScaler {
   public:
    // For frames of `frame` pixels drawn into planes of `picture` (both of
    // its sides even).
    void prepare(Size frame, Size picture);

    struct Planes {
        uint8_t* y;
        int yPitch;
        uint8_t* u;
        int uPitch;
        uint8_t* v;
        int vPitch;
    };
    // Draws the picture (its RGB pixels, or its indexed form where that is
    // exact): every row when `all` (or after prepare), else those that
    // changed. Returns the luma rows drawn as [first, end); the chroma rows
    // drawn are those of the same blocks.
    SharpScaler::Rows draw(const pc::Frame& picture, const Planes& out, bool all);

   private:
    // A chroma sample's share of source pixels along one axis: the taps of
    // the output pixels it covers, each weighted (weights of 256ths), the
    // shares of one pixel added up.
    struct Blend {
        int count = 0;
        std::array<int, 8> at{};
        std::array<int32_t, 8> weight{};
    };
    // A colour in the planes' terms: luma, and chroma in 4ths of a level.
    struct Yuv {
        uint8_t y;
        int16_t u, v;
    };
    static Yuv yuvOf(uint32_t rgb);
    // Output pixels 2i + offset[k], weighted weight[k] (clamped to the picture).
    static std::vector<Blend> blocks(const std::vector<SharpScaler::Tap>& taps,
                                     const std::vector<std::pair<int, int32_t>>& kernel);

    void convertRow(const pc::Frame& picture, int r);

    Size frame_, picture_;
    std::vector<SharpScaler::Tap> columns_, rows_;
    std::vector<Blend> chromaColumns_, chromaRows_;
    RowChanges changed_;
    std::vector<uint8_t> luma_;           // per source row: its luma, then widened
    std::vector<uint8_t> wideLuma_;       // per source row, picture.width
    std::vector<int32_t> wideU_, wideV_;  // per source row, picture.width / 2, in 4ths x 512
    std::vector<int16_t> u_, v_;          // per source row's pixel, in 4ths of a level
    std::array<Yuv, 256> palette_{};      // the indexed form's colours, converted
    std::vector<int32_t> sumU_, sumV_;    // a chroma row being summed
};

}  // namespace host
