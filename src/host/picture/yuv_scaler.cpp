/*
 * Turns RGB or indexed pictures into 4:2:0 planes in two stages. Each changed source row is
 * converted and widened into buffers that keep one entry per source row; output rows are then
 * blended down the picture from those buffers. Because unchanged rows stay in the buffers from
 * earlier draws, a blend of a changed and an unchanged row needs only one conversion. The caller
 * prepares the sizes first and passes planes that still hold the last picture, since rows with no
 * changed source are not written.
 */
#include "host/picture/yuv_scaler.h"

#include <algorithm>
#include <cstring>

namespace host {

namespace {

// BT.709 in the video range (luma 16 to 235, chroma 16 to 240 around 128),
// in 16ths of 16 bits: Y = 16 + 219/255 (0.2126 R + 0.7152 G + 0.0722 B),
// Cb = 128 + 224/255 (B - Y') / 1.8556, Cr = 128 + 224/255 (R - Y') / 1.5748.
constexpr double kR = 0.2126, kG = 0.7152, kB = 0.0722;
// 1.8556 is 2 * (1 - kB) and 1.5748 is 2 * (1 - kR), so pure blue reaches Cb 128 + 112 = 240, and
// pure red does the same for Cr.
constexpr double kLuma = 219.0 / 255.0, kCb = 224.0 / 255.0 / 1.8556, kCr = 224.0 / 255.0 / 1.5748;
// The cast cuts toward zero, so the half takes the sign of the value to round to the nearest.
constexpr int32_t fixed(double c) { return static_cast<int32_t>(c * 65536 + (c < 0 ? -0.5 : 0.5)); }
constexpr int32_t kYr = fixed(kLuma * kR), kYg = fixed(kLuma * kG), kYb = fixed(kLuma * kB);
// Chroma in 4ths of a level.
constexpr int32_t kUr = fixed(-4 * kCb * kR), kUg = fixed(-4 * kCb * kG),
                  kUb = fixed(4 * kCb * (1 - kB));
constexpr int32_t kVr = fixed(4 * kCr * (1 - kR)), kVg = fixed(-4 * kCr * kG),
                  kVb = fixed(-4 * kCr * kB);

// The 128 is half of 256: it rounds the blend to the nearest level.
uint8_t mix(uint8_t a, uint8_t b, uint32_t w) {
    return static_cast<uint8_t>((a * (256 - w) + b * w + 128) >> 8);
}

}  // namespace

// White gives luma 16 + 219 = 235. For a grey the three chroma products cancel to within the
// rounding, which leaves 512, the neutral 128 in 4ths.
YuvScaler::Yuv YuvScaler::yuvOf(uint32_t rgb) {
    const int32_t r = rgb >> 16 & 0xFF, g = rgb >> 8 & 0xFF, b = rgb & 0xFF;
    constexpr int32_t half = 1 << 15;
    return {static_cast<uint8_t>(16 + ((kYr * r + kYg * g + kYb * b + half) >> 16)),
            static_cast<int16_t>(4 * 128 + ((kUr * r + kUg * g + kUb * b + half) >> 16)),
            static_cast<int16_t>(4 * 128 + ((kVr * r + kVg * g + kVb * b + half) >> 16))};
}

// Combines the kernel with the taps, so that a chroma sample is summed directly from source
// pixels. At exactly twice the size, the kernel 1, 3, 3, 1 at block i falls on source rows i - 1,
// i, i and i + 1, giving weights 256, 1,536 and 256. Four offsets with two pixels each make at
// most 8 entries, the room a Blend has.
std::vector<YuvScaler::Blend> YuvScaler::blocks(
    const std::vector<SharpScaler::Tap>& taps, const std::vector<std::pair<int, int32_t>>& kernel) {
    std::vector<Blend> out(taps.size() / 2);
    const int last = static_cast<int>(taps.size()) - 1;
    for (size_t i = 0; i < out.size(); ++i) {
        Blend& b = out[i];
        const auto add = [&b](int at, int32_t weight) {
            // Besides saving work, this keeps out the pixel after the last one, which a plain copy
            // at the edge would otherwise add with weight 0.
            if (weight == 0) return;
            for (int k = 0; k < b.count; ++k) {
                if (b.at[static_cast<size_t>(k)] == at) {
                    b.weight[static_cast<size_t>(k)] += weight;
                    return;
                }
            }
            b.at[static_cast<size_t>(b.count)] = at;
            b.weight[static_cast<size_t>(b.count++)] = weight;
        };
        for (const auto& [offset, weight] : kernel) {
            // At the picture's edge the outermost output pixel stands in for the missing
            // neighbour, so the weights keep their full sum.
            const SharpScaler::Tap& t =
                taps[static_cast<size_t>(std::clamp(2 * static_cast<int>(i) + offset, 0, last))];
            add(t.first, weight * static_cast<int32_t>(256 - t.weight));
            add(t.first + 1, weight * static_cast<int32_t>(t.weight));
        }
    }
    return out;
}

void YuvScaler::prepare(Size frame, Size picture) {
    // With unchanged sizes the widened rows and the record of the last picture stay valid and are
    // kept.
    if (frame == frame_ && picture == picture_) return;
    frame_ = frame;
    picture_ = picture;
    columns_ = SharpScaler::taps(frame.width, picture.width);
    rows_ = SharpScaler::taps(frame.height, picture.height);
    // Weights 4 in all across, 8 down: sums of 1,024 and 2,048 256ths.
    chromaColumns_ = blocks(columns_, {{0, 2}, {1, 2}});
    chromaRows_ = blocks(rows_, {{-1, 1}, {0, 3}, {1, 3}, {2, 1}});
    const auto w = static_cast<size_t>(frame.width), h = static_cast<size_t>(frame.height);
    const auto pw = static_cast<size_t>(picture.width);
    luma_.assign(w, 0);
    u_.assign(w, 0);
    v_.assign(w, 0);
    wideLuma_.assign(pw * h, 0);
    wideU_.assign(pw / 2 * h, 0);
    wideV_.assign(pw / 2 * h, 0);
    // Marks every row as new, so the next draw fills the zeroed buffers before it reads them.
    changed_.prepare(frame);
}

// Source row r in the planes' terms, widened: its luma to the picture's
// width, its chroma to the chroma planes' width (in 4ths of a level, 1,024
// times over).
void YuvScaler::convertRow(const pc::Frame& picture, int r) {
    const auto w = static_cast<size_t>(frame_.width);
    const size_t from = static_cast<size_t>(r) * w;
    const auto put = [&](size_t x, const Yuv& c) {
        luma_[x] = c.y;
        u_[x] = c.u;
        v_[x] = c.v;
    };
    // This path relies on draw having converted the palette for this picture already.
    if (picture.indexedExact && picture.indices.size() == picture.pixels.size()) {
        for (size_t x = 0; x < w; ++x) put(x, palette_[picture.indices[from + x]]);
    } else {
        // Runs of one colour are the rule: each converted once.
        uint32_t last = 0xFF000000;
        Yuv c{};
        for (size_t x = 0; x < w; ++x) {
            const uint32_t rgb = picture.pixels[from + x] & 0xFFFFFF;
            // The starting value has high bits that no masked pixel has, so the first pixel is
            // always converted.
            if (rgb != last) c = yuvOf(last = rgb);
            put(x, c);
        }
    }
    const auto pw = static_cast<size_t>(picture_.width);
    uint8_t* wide = wideLuma_.data() + static_cast<size_t>(r) * pw;
    for (size_t x = 0; x < pw; ++x) {
        const SharpScaler::Tap& t = columns_[x];
        wide[x] = t.weight ? mix(luma_[t.first], luma_[t.first + 1], t.weight) : luma_[t.first];
    }
    int32_t* wu = wideU_.data() + static_cast<size_t>(r) * (pw / 2);
    int32_t* wv = wideV_.data() + static_cast<size_t>(r) * (pw / 2);
    for (size_t j = 0; j < chromaColumns_.size(); ++j) {
        const Blend& b = chromaColumns_[j];
        // The sums are left undivided: rounding happens once, after the rows are summed too.
        // Neutral chroma is 512 * 1,024 here.
        int32_t su = 0, sv = 0;
        for (int k = 0; k < b.count; ++k) {
            const auto at = static_cast<size_t>(b.at[static_cast<size_t>(k)]);
            su += b.weight[static_cast<size_t>(k)] * u_[at];
            sv += b.weight[static_cast<size_t>(k)] * v_[at];
        }
        wu[j] = su;
        wv[j] = sv;
    }
}

SharpScaler::Rows YuvScaler::draw(const pc::Frame& picture, const Planes& out, bool all) {
    if (picture.indexedExact)
        for (size_t i = 0; i < picture.colours.size() && i < palette_.size(); ++i)
            palette_[i] = yuvOf(picture.colours[i]);
    // The comparison is of RGB pixels even for an indexed picture, so a row with the same indices
    // but other colours counts as changed.
    changed_.see(picture.pixels.data(), all);
    // All changed rows are converted before any output row is drawn, because an output row may
    // read two source rows and a chroma row up to eight.
    for (size_t r = 0; r < changed_.rows(); ++r)
        if (changed_[r]) convertRow(picture, static_cast<int>(r));

    const auto pw = static_cast<size_t>(picture_.width);
    SharpScaler::Rows drawn{static_cast<int>(rows_.size()), 0};
    for (size_t y = 0; y < rows_.size(); ++y) {
        const SharpScaler::Tap& t = rows_[y];
        const auto first = static_cast<size_t>(t.first);
        // A row with weight 0 must not look at first + 1, which may lie past the last source row.
        if (!changed_[first] && !(t.weight && changed_[first + 1])) continue;
        uint8_t* line = out.y + y * static_cast<size_t>(out.yPitch);
        const uint8_t* a = wideLuma_.data() + first * pw;
        if (t.weight) {
            const uint8_t* b = a + pw;
            for (size_t x = 0; x < pw; ++x) line[x] = mix(a[x], b[x], t.weight);
        } else {
            std::memcpy(line, a, pw);
        }
        drawn.first = std::min(drawn.first, static_cast<int>(y));
        drawn.end = static_cast<int>(y) + 1;
    }

    const size_t cw = pw / 2;
    // Sums of 1,024 x 2,048 weights of 4ths: rounded to whole levels.
    constexpr int kShift = 10 + 11 + 2;
    for (size_t i = 0; i < chromaRows_.size(); ++i) {
        const Blend& b = chromaRows_[i];
        bool any = false;
        // A chroma row also takes in the output rows above and below its block, so a change in any
        // source row it draws on has it summed again.
        for (int k = 0; k < b.count; ++k)
            any = any || changed_[static_cast<size_t>(b.at[static_cast<size_t>(k)])];
        if (!any) continue;
        uint8_t* lu = out.u + i * static_cast<size_t>(out.uPitch);
        uint8_t* lv = out.v + i * static_cast<size_t>(out.vPitch);
        // Row by row into sums (at most 1,024 x 2,048 x 4 x 240: inside 31 bits).
        sumU_.assign(cw, int32_t{1} << (kShift - 1));
        // Starting from half of 1 << kShift makes the final shift round to the nearest. Neutral
        // chroma sums to 512 * 1,024 * 2,048 = 1 << 30, and shifted by 23 that is 128.
        sumV_.assign(cw, int32_t{1} << (kShift - 1));
        for (int k = 0; k < b.count; ++k) {
            const auto row = static_cast<size_t>(b.at[static_cast<size_t>(k)]) * cw;
            const int32_t weight = b.weight[static_cast<size_t>(k)];
            const int32_t* ru = wideU_.data() + row;
            const int32_t* rv = wideV_.data() + row;
            for (size_t j = 0; j < cw; ++j) {
                sumU_[j] += weight * ru[j];
                sumV_[j] += weight * rv[j];
            }
        }
        for (size_t j = 0; j < cw; ++j) {
            lu[j] = static_cast<uint8_t>(sumU_[j] >> kShift);
            lv[j] = static_cast<uint8_t>(sumV_[j] >> kShift);
        }
    }
    // With no luma row drawn, first still holds the row count; the empty range is returned as [0,
    // 0).
    if (drawn.end == 0) drawn.first = 0;
    return drawn;
}

}  // namespace host
