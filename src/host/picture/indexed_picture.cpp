#include "host/picture/indexed_picture.h"

#include <cstddef>
#include <limits>
#include <unordered_map>

#include "host/picture/sharp_scaler.h"

namespace host {

namespace {

// An open-addressed table of up to 256 colours; 1,024 slots keep it sparse.
class ColourTable {
   public:
    ColourTable() { keys_.fill(kEmpty); }
    // The colour's index, adding it when new; -1 when the table is full.
    int find(uint32_t colour, IndexedPicture& out) {
        size_t slot = (colour * 2654435761u) >> 22;
        while (true) {
            if (keys_[slot] == colour) return values_[slot];
            if (keys_[slot] == kEmpty) {
                if (out.colours == 256) return -1;
                keys_[slot] = colour;
                values_[slot] = static_cast<uint8_t>(out.colours);
                out.palette[static_cast<size_t>(out.colours)] = colour;
                return out.colours++;
            }
            slot = (slot + 1) & (kSlots - 1);
        }
    }

   private:
    static constexpr size_t kSlots = 1024;
    static constexpr uint32_t kEmpty = 0xFF000000;  // never a 0xRRGGBB colour
    std::array<uint32_t, kSlots> keys_;
    std::array<uint8_t, kSlots> values_{};
};

uint8_t nearest(uint32_t colour, const IndexedPicture& picture) {
    int best = 0;
    int64_t bestDistance = std::numeric_limits<int64_t>::max();
    for (int i = 0; i < picture.colours; ++i) {
        const uint32_t p = picture.palette[static_cast<size_t>(i)];
        const int64_t dr = int64_t(colour >> 16 & 0xFF) - (p >> 16 & 0xFF);
        const int64_t dg = int64_t(colour >> 8 & 0xFF) - (p >> 8 & 0xFF);
        const int64_t db = int64_t(colour & 0xFF) - (p & 0xFF);
        const int64_t d = dr * dr + dg * dg + db * db;
        if (d < bestDistance) bestDistance = d, best = i;
    }
    return static_cast<uint8_t>(best);
}

}  // namespace

void indexFrame(const pc::Frame& frame, IndexedPicture& out) {
    out.width = frame.width;
    out.height = frame.height;
    // A graphics picture drawn with one palette throughout is already its
    // indices into the DAC's colours.
    if (frame.indexedExact && !frame.textMode && frame.colours.size() == 256 &&
        frame.indices.size() == frame.pixels.size()) {
        out.pixels = frame.indices;
        for (size_t i = 0; i < 256; ++i) out.palette[i] = frame.colours[i] & 0xFFFFFF;
        out.colours = 256;
        out.exact = true;
        return;
    }
    out.pixels.resize(frame.pixels.size());
    out.colours = 0;
    out.exact = true;
    ColourTable table;
    uint32_t last = 0xFF000000;
    uint8_t lastIndex = 0;
    size_t i = 0;
    for (; i < frame.pixels.size(); ++i) {
        const uint32_t c = frame.pixels[i] & 0xFFFFFF;
        if (c != last) {
            const int index = table.find(c, out);
            if (index < 0) break;
            last = c;
            lastIndex = static_cast<uint8_t>(index);
        }
        out.pixels[i] = lastIndex;
    }
    if (i == frame.pixels.size()) return;
    // More than 256 colours: the rest take the nearest of the first 256.
    out.exact = false;
    std::unordered_map<uint32_t, uint8_t> extra;
    for (; i < frame.pixels.size(); ++i) {
        const uint32_t c = frame.pixels[i] & 0xFFFFFF;
        const int index = table.find(c, out);
        if (index >= 0) {
            out.pixels[i] = static_cast<uint8_t>(index);
            continue;
        }
        auto [it, added] = extra.try_emplace(c, 0);
        if (added) it->second = nearest(c, out);
        out.pixels[i] = it->second;
    }
}

std::vector<int> nearestTaps(int sourceLength, int outputLength) {
    if (outputLength < sourceLength && outputLength > 0) {
        // Smaller: the pixel at each output pixel's left edge, so that a
        // 720-dot text line at 640 loses the ninth dot of each cell, blank
        // in most glyphs, rather than one from the middle of the letters.
        std::vector<int> out(static_cast<size_t>(outputLength));
        for (int i = 0; i < outputLength; ++i)
            out[static_cast<size_t>(i)] =
                static_cast<int>(int64_t{i} * sourceLength / outputLength);
        return out;
    }
    const auto taps = SharpScaler::taps(sourceLength, outputLength);
    std::vector<int> out(taps.size());
    for (size_t i = 0; i < taps.size(); ++i)
        out[i] = taps[i].first + (taps[i].weight > 128 ? 1 : 0);
    return out;
}

}  // namespace host
