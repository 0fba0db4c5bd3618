/*
 * Scales a 32-bit frame to the picture's size on the CPU, across each row first and then between
 * rows. prepare turns the two sizes into taps, and draw follows them, so prepare comes first and
 * again whenever a size changes. Two widened source rows are kept while draw goes down the
 * picture.
 */
#include "host/window/sharp_scaler.h"

#include <algorithm>
#include <cstring>

namespace host::window {

namespace {

// Red and blue share one multiplication, since 0xFF00FF x 256 still fits in 32 bits. Fractions are
// cut off: 0xFF halfway to 0 gives 0x7F. The top byte comes out 0.
uint32_t blend(uint32_t a, uint32_t b, uint32_t w) {
    const uint32_t rb = ((a & 0xFF00FF) * (256 - w) + (b & 0xFF00FF) * w) >> 8 & 0xFF00FF;
    const uint32_t g = ((a & 0x00FF00) * (256 - w) + (b & 0x00FF00) * w) >> 8 & 0x00FF00;
    return rb | g;
}

}  // namespace

std::vector<SharpScaler::Tap> SharpScaler::taps(int sourceLength, int outputLength) {
    std::vector<Tap> out(static_cast<size_t>(std::max(outputLength, 0)));
    if (sourceLength <= 0 || outputLength <= 0) return out;
    // Blown up k times, each source pixel is k pixels of the intermediate;
    // output pixel i covers [i, i + 1) x (k * source / output) of them.
    const int64_t k = std::max<int64_t>(1, (outputLength + sourceLength - 1) / sourceLength);
    const int64_t big = k * sourceLength;
    for (int i = 0; i < outputLength; ++i) {
        // In units of 1 / outputLength intermediate pixels.
        const int64_t start = int64_t{i} * big, end = start + big;
        // Two pixels to three: k is 2, big 4, unit 6. Output 1 spans 4 to 8 across the boundary at
        // 6, so its weight is 2 x 256 / 4 = 128; outputs 0 and 2 are copies.
        const int64_t unit = k * outputLength;  // one source pixel in those units
        const int64_t firstPixel = start / unit;
        const int64_t boundary = (firstPixel + 1) * unit;
        Tap t;
        t.first = static_cast<int>(std::min<int64_t>(firstPixel, sourceLength - 1));
        // The last source pixel has no neighbour after it and gets no weight; draw relies on this
        // to stay inside the frame.
        if (end > boundary && firstPixel + 1 < sourceLength)
            t.weight = static_cast<uint32_t>((end - boundary) * 256 / big);
        out[static_cast<size_t>(i)] = t;
    }
    return out;
}

void SharpScaler::prepare(Size frame, Size picture) {
    if (frame == frame_ && picture == picture_) return;
    frame_ = frame;
    picture_ = picture;
    columns_ = taps(frame.width, picture.width);
    rows_ = taps(frame.height, picture.height);
    lineA_.assign(static_cast<size_t>(std::max(picture.width, 0)), 0);
    lineB_.assign(lineA_.size(), 0);
}

void SharpScaler::draw(const uint32_t* source, uint8_t* target, int pitch) {
    const size_t width = columns_.size();
    const auto expand = [&](int row, std::vector<uint32_t>& line) {
        const uint32_t* s = source + static_cast<size_t>(row) * static_cast<size_t>(frame_.width);
        for (size_t x = 0; x < width; ++x) {
            const Tap& t = columns_[x];
            line[x] = t.weight ? blend(s[t.first], s[t.first + 1], t.weight) : s[t.first];
        }
    };
    int lineARow = -1, lineBRow = -1;
    for (size_t y = 0; y < rows_.size(); ++y) {
        const Tap& t = rows_[y];
        auto* out = reinterpret_cast<uint32_t*>(target + y * static_cast<size_t>(pitch));
        if (lineARow != t.first) {
            // The lower row of one blend is often the upper row of the next: swapping the buffers
            // saves widening it again.
            if (lineBRow == t.first) {
                std::swap(lineA_, lineB_);
                std::swap(lineARow, lineBRow);
            } else {
                expand(t.first, lineA_);
                lineARow = t.first;
            }
        }
        if (!t.weight) {
            std::memcpy(out, lineA_.data(), width * sizeof(uint32_t));
            continue;
        }
        if (lineBRow != t.first + 1) {
            expand(t.first + 1, lineB_);
            lineBRow = t.first + 1;
        }
        for (size_t x = 0; x < width; ++x) out[x] = blend(lineA_[x], lineB_[x], t.weight);
    }
}

}  // namespace host::window
