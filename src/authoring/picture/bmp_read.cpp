// BMP pictures of 1, 4 or 8 bits a pixel, uncompressed or run-length
// encoded, read with their palette. Deeper BMPs are left to stb_image.
#include "authoring/common/input_error.h"
#include "authoring/picture/indexed.h"

namespace intro::authoring {

namespace {

// Does no bounds check; callers first make sure with need that the bytes are there.
uint32_t le16(std::span<const uint8_t> d, size_t at) {
    return uint32_t{d[at]} | uint32_t{d[at + 1]} << 8;
}
uint32_t le32(std::span<const uint8_t> d, size_t at) { return le16(d, at) | le16(d, at + 2) << 16; }

// `end` is the offset just past the last byte wanted. It is 64 bits wide so that sums of 32-bit
// header fields cannot wrap and pass the test.
void need(std::span<const uint8_t> file, uint64_t end, const char* what) {
    if (file.size() < end)
        throw InputError(bytePlace(file.size()),
                         std::string("the file ends inside ") + what + " (truncated)");
}

// Run-length encoded pixels, bottom row first. Pixels a run leaves out stay
// at index 0; runs past the edge are cut off there.
void decodeRle(std::span<const uint8_t> d, size_t at, unsigned bits, IndexedPicture& picture) {
    const size_t width = picture.width, height = picture.height;
    size_t x = 0;
    size_t row = 0;  // counted from the bottom
    // x moves on even when the pixel is dropped, so a run that is too long never spills into the
    // next row; only an end-of-line code sets x back to 0.
    auto put = [&](uint8_t index) {
        if (x < width && row < height) picture.indices[(height - 1 - row) * width + x] = index;
        ++x;
    };
    // Every pass takes at least two bytes, so the loop ends with the data.
    while (at + 2 <= d.size()) {
        const uint8_t count = d[at];
        const uint8_t value = d[at + 1];
        at += 2;
        // A count above zero repeats one byte. With 4 bits a pixel that byte holds two indices
        // used in turn, high half first: count 5 and value 0x12 give 1, 2, 1, 2, 1. A count of
        // zero makes the second byte a code or a literal length.
        if (count > 0) {
            for (unsigned i = 0; i < count; ++i)
                put(bits == 8 ? value : static_cast<uint8_t>(i % 2 == 0 ? value >> 4 : value & 15));
        } else if (value == 0) {
            x = 0;
            ++row;
        } else if (value == 1) {
            // The end-of-picture code is the only way out without an error; running out of data
            // before it throws.
            return;
        } else if (value == 2) {
            need(d, at + 2, "a run-length delta");
            x += d[at];
            row += d[at + 1];  // both stay small: each pass adds at most 255
            at += 2;
        } else {
            // Two 4-bit pixels share a byte, so 5 literal pixels take (5 + 1) / 2 = 3 bytes, and
            // the step below moves on by 4.
            const size_t bytes = bits == 8 ? value : (value + 1u) / 2;
            need(d, at + bytes, "a run of literal pixels");
            for (unsigned i = 0; i < value; ++i)
                put(bits == 8 ? d[at + i]
                              : static_cast<uint8_t>(i % 2 == 0 ? d[at + i / 2] >> 4
                                                                : d[at + i / 2] & 15));
            at += (bytes + 1) & ~size_t{1};  // literal runs fill whole words
        }
    }
    throw InputError(bytePlace(d.size()),
                     "the file ends inside the run-length encoded pixels (truncated)");
}

}  // namespace

// Gives nullopt for other bit depths, but only after the header and the size limits have been
// checked, so a bad size throws at any depth.
std::optional<IndexedPicture> readIndexedBmp(std::span<const uint8_t> d) {
    // 18 bytes reach through the 14-byte file header and the size field that tells which header
    // follows.
    need(d, 18, "the BMP header");
    const uint32_t pixelStart = le32(d, 10);
    const uint32_t headerSize = le32(d, 14);
    // 64 bits let the lowest 32-bit height be negated without overflow.
    int64_t width, height;
    unsigned bits, compression = 0, paletteEntryBytes;
    uint32_t paletteCount = 0;
    if (headerSize == 12) {  // OS/2 BITMAPCOREHEADER
        need(d, 26, "the BMP header");
        width = le16(d, 18);
        height = le16(d, 20);
        bits = le16(d, 24);
        paletteEntryBytes = 3;
    } else if (headerSize >= 40) {
        need(d, 54, "the BMP header");
        width = static_cast<int32_t>(le32(d, 18));
        height = static_cast<int32_t>(le32(d, 22));
        bits = le16(d, 28);
        compression = le32(d, 30);
        paletteCount = le32(d, 46);
        paletteEntryBytes = 4;
    } else {
        throw InputError(bytePlace(14),
                         "unknown BMP header of " + std::to_string(headerSize) + " bytes");
    }
    // A negative height marks rows stored from the top down; its absolute value is the real
    // height.
    const bool topDown = height < 0;
    // A negative width is passed on as the largest 64-bit value, far above kMaxPictureSide.
    requirePictureLimits(width < 0 ? UINT64_MAX : static_cast<uint64_t>(width),
                         static_cast<uint64_t>(topDown ? -height : height));
    if (bits != 1 && bits != 4 && bits != 8) return std::nullopt;

    const bool rle = compression == 1 || compression == 2;
    if (compression != 0 && !(compression == 1 && bits == 8) && !(compression == 2 && bits == 4))
        throw InputError(bytePlace(30), "BMP compression " + std::to_string(compression) +
                                            " of a " + std::to_string(bits) +
                                            "-bit picture is not supported");
    if (rle && topDown)
        throw InputError(bytePlace(22), "a run-length encoded BMP cannot be stored top row first");

    IndexedPicture picture;
    picture.width = static_cast<size_t>(width);
    picture.height = static_cast<size_t>(topDown ? -height : height);
    const uint32_t maxEntries = 1u << bits;
    // Zero stands for a full palette, and a larger count is cut to what the pixels can address: an
    // 8-bit file that claims 300 entries is read as 256.
    if (paletteCount == 0 || paletteCount > maxEntries) paletteCount = maxEntries;
    const uint64_t paletteStart = 14 + uint64_t{headerSize};
    need(d, paletteStart + uint64_t{paletteCount} * paletteEntryBytes, "the BMP palette");
    for (uint32_t i = 0; i < paletteCount; ++i) {
        const auto at = static_cast<size_t>(paletteStart + uint64_t{i} * paletteEntryBytes);  // within d, as needed
        // Entries are stored blue, green, red; the fourth byte of the longer form is skipped.
        picture.palette.push_back({d[at + 2], d[at + 1], d[at]});
    }

    if (pixelStart > d.size())
        throw InputError(bytePlace(10), "the pixels start past the end of the file (truncated)");
    const size_t w = picture.width, h = picture.height;
    // Rows are padded to whole 4-byte units: 10 pixels of 4 bits are 40 bits, (40 + 31) / 32 * 4 =
    // 8 bytes.
    const size_t stride = (w * bits + 31) / 32 * 4;
    // Uncompressed rows are all in the file before a byte is allocated.
    if (!rle) need(d, uint64_t{pixelStart} + uint64_t{stride} * h, "the BMP pixels");
    // The zero fill matters for run-length data, which may leave pixels out.
    picture.indices.assign(w * h, 0);
    if (rle) {
        decodeRle(d, pixelStart, bits, picture);
        return picture;
    }
    for (size_t row = 0; row < h; ++row) {
        const size_t y = topDown ? row : h - 1 - row;
        const size_t at = pixelStart + row * stride;
        for (size_t x = 0; x < w; ++x) {
            const size_t bit = x * bits;
            // The leftmost pixel sits in the highest bits. With 4 bits and x = 3, bit is 12, so
            // byte 1 is shifted by 8 - 4 - 4 = 0 and its low half is taken.
            const unsigned shift = 8 - bits - bit % 8;
            picture.indices[y * w + x] =
                static_cast<uint8_t>((d[at + bit / 8] >> shift) & (maxEntries - 1));
        }
    }
    return picture;
}

}  // namespace intro::authoring
