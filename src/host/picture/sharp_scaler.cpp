/*
 * Scales a picture with two lists of taps, one per axis, which are worked out once per pair of
 * sizes. A draw first compares the source with the one before, then goes down the output rows,
 * skipping those whose source rows are unchanged. The target must therefore still hold the last
 * picture drawn, and prepare must come before the first draw.
 */
#include "host/picture/sharp_scaler.h"

#include <algorithm>
#include <cstring>

namespace host {

namespace {

// Red and blue share one multiplication: the 8 empty bits above each take its product, and as the
// weights add up to 256, even 0xFF0000 * 256 stays within 32 bits.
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
        // For 200 rows shown on 240, k is 2, big 400 and unit 480. Output row 0 covers 0 to 400,
        // inside source row 0: a copy. Row 1 covers 400 to 800, of which 320 lie past the boundary
        // at 480: weight 320 * 256 / 400 = 204.
        const int64_t unit = k * outputLength;  // one source pixel in those units
        const int64_t firstPixel = start / unit;
        const int64_t boundary = (firstPixel + 1) * unit;
        Tap t;
        t.first = static_cast<int>(std::min<int64_t>(firstPixel, sourceLength - 1));
        // The last source pixel never gets a weight, so readers may use first + 1 whenever the
        // weight is not 0.
        if (end > boundary && firstPixel + 1 < sourceLength)
            t.weight = static_cast<uint32_t>((end - boundary) * 256 / big);
        out[static_cast<size_t>(i)] = t;
    }
    return out;
}

void SharpScaler::prepare(Size frame, Size picture) {
    // Returning early keeps the record of the last picture, so calling this before each draw does
    // not force a full redraw.
    if (frame == frame_ && picture == picture_) return;
    frame_ = frame;
    picture_ = picture;
    columns_ = taps(frame.width, picture.width);
    rows_ = taps(frame.height, picture.height);
    line_.assign(static_cast<size_t>(std::max(picture.width, 0)), 0);
    mixed_.assign(static_cast<size_t>(std::max(frame.width, 0)), 0);
    changed_.prepare(frame);
}

void SharpScaler::widen(const uint32_t* row, uint32_t* out) const {
    const size_t width = columns_.size();
    for (size_t x = 0; x < width; ++x) {
        const Tap& t = columns_[x];
        out[x] = t.weight ? blend(row[t.first], row[t.first + 1], t.weight) : row[t.first];
    }
}

SharpScaler::Rows SharpScaler::draw(const uint32_t* source, uint8_t* target, int pitch, bool all) {
    const size_t width = columns_.size();
    const size_t sourceWidth = static_cast<size_t>(frame_.width);
    changed_.see(source, all);

    Rows drawn{static_cast<int>(rows_.size()), 0};
    int widened = -1;  // the source row line_ holds, widened
    for (size_t y = 0; y < rows_.size(); ++y) {
        const Tap& t = rows_[y];
        const auto first = static_cast<size_t>(t.first);
        const bool blended = t.weight != 0;
        if (!changed_[first] && !(blended && changed_[first + 1])) continue;
        auto* out = reinterpret_cast<uint32_t*>(target + y * static_cast<size_t>(pitch));
        if (blended) {
            const uint32_t* a = source + first * sourceWidth;
            const uint32_t* b = a + sourceWidth;
            for (size_t x = 0; x < sourceWidth; ++x) mixed_[x] = blend(a[x], b[x], t.weight);
            widen(mixed_.data(), out);
        } else {
            // Blended rows go straight to the target and leave line_ alone, so output rows that
            // copy the same source row share one widening.
            if (widened != t.first) {
                widen(source + first * sourceWidth, line_.data());
                widened = t.first;
            }
            std::memcpy(out, line_.data(), width * sizeof(uint32_t));
        }
        drawn.first = std::min(drawn.first, static_cast<int>(y));
        drawn.end = static_cast<int>(y) + 1;
    }
    // Nothing drawn gives the empty range [0, 0); otherwise the range may span skipped rows.
    if (drawn.end == 0) drawn.first = 0;
    return drawn;
}

}  // namespace host
