// GIF pictures: the first image of the file, with its own colour table or
// the file's global one. The logical screen is the picture; pixels the image
// does not cover take the background colour.
#include <array>

#include "authoring/input_error.h"
#include "authoring/picture_indexed.h"

namespace intro::authoring {

namespace {

// Little-endian, unchecked: the caller must have made sure with need() that both bytes are in the
// file. Bytes 0x40, 0x01 give 0x0140 = 320.
uint32_t le16(std::span<const uint8_t> d, size_t at) { return uint32_t{d[at]} | uint32_t{d[at + 1]} << 8; }

// `end` is the offset one past the last byte about to be read, so need(d, at + 1, ...) covers
// reading d[at]. The error is placed at the file's size, where the data stops.
void need(std::span<const uint8_t> file, uint64_t end, const char* what) {
    if (file.size() < end)
        throw InputError(bytePlace(file.size()), std::string("the file ends inside ") + what + " (truncated)");
}

// Skips a chain of data sub-blocks; returns the offset after its terminator.
size_t skipSubBlocks(std::span<const uint8_t> d, size_t at) {
    // Each sub-block is a length byte and that many bytes; a length of 0 ends the chain. Both the
    // length byte and the data are checked before `at` moves past them, so the result is never
    // beyond the end of the file.
    for (;;) {
        need(d, at + 1, "a GIF block");
        const size_t size = d[at];
        ++at;
        if (size == 0) return at;
        need(d, at + size, "a GIF block");
        at += size;
    }
}

// Decodes the LZW stream in the sub-blocks at `at` into `pixels` (up to its
// size); returns how many pixels it produced.
size_t decodeLzw(std::span<const uint8_t> d, size_t at, unsigned minCodeSize, std::vector<uint8_t>& pixels) {
    // The caller passes the offset after the code size byte, hence at - 1 in the error. The upper
    // limit of 8 also keeps every root code within the one byte a pixel has.
    if (minCodeSize < 2 || minCodeSize > 8)
        throw InputError(bytePlace(at - 1), "a GIF code size of " + std::to_string(minCodeSize) + " is not valid");
    constexpr unsigned kMaxCodes = 4096;
    // A string is kept as a chain: suffix holds its last pixel, prefix the code of the string
    // before it, down to a root code below `clear`, which is its own pixel value.
    std::array<uint16_t, kMaxCodes> prefix{};
    std::array<uint8_t, kMaxCodes> suffix{};
    std::array<uint8_t, kMaxCodes> stack{};
    // With a code size of 8, clear is 256, end is 257, the first free code is 258 and codes start
    // 9 bits wide.
    const unsigned clear = 1u << minCodeSize;
    const unsigned end = clear + 1;
    for (unsigned i = 0; i < clear; ++i) suffix[i] = static_cast<uint8_t>(i);
    unsigned codeSize = minCodeSize + 1;
    unsigned next = end + 1;
    // -1 means that no string came before, at the start or just after a clear code; the next code
    // must then be a root and defines nothing new.
    int previous = -1;
    uint8_t first = 0;
    size_t produced = 0;

    uint32_t bitBuffer = 0;
    unsigned bitCount = 0;
    size_t blockLeft = 0;
    for (;;) {
        // Codes are packed from the low bit up and may run across sub-blocks. At most 11 bits are
        // left when a byte is added, so the buffer never holds more than 19.
        while (bitCount < codeSize) {
            if (blockLeft == 0) {
                need(d, at + 1, "the GIF pixels");
                blockLeft = d[at++];
                if (blockLeft == 0) return produced;  // the data ended without an end code
            }
            need(d, at + 1, "the GIF pixels");
            bitBuffer |= uint32_t{d[at++]} << bitCount;
            bitCount += 8;
            --blockLeft;
        }
        unsigned code = bitBuffer & ((1u << codeSize) - 1);
        bitBuffer >>= codeSize;
        bitCount -= codeSize;

        if (code == clear) {
            codeSize = minCodeSize + 1;
            next = end + 1;
            previous = -1;
            continue;
        }
        if (code == end) return produced;
        // The only code allowed ahead of the table is `next` itself, and only when there is a
        // previous string to build it from. This keeps the chain walk below on entries that have
        // been written since the last clear.
        if (code > next || (previous < 0 && code >= clear))
            throw InputError(bytePlace(at), "damaged GIF pixels (a code that is not yet defined)");

        // The walk below changes `code`, while the next round needs the code as it was read.
        const unsigned incoming = code;
        size_t depth = 0;
        // That string is the previous one followed by its own first pixel. The pixel goes on the
        // stack first because the stack is emptied from the top, so it comes out last.
        if (previous >= 0 && code == next) {  // the string just being defined
            stack[depth++] = first;
            code = static_cast<unsigned>(previous);
        }
        // The chain yields the string from its last pixel to its first; the stack turns it round.
        while (code >= clear) {  // depth stays below kMaxCodes: each step goes to an older code
            stack[depth++] = suffix[code];
            code = prefix[code];
        }
        first = static_cast<uint8_t>(code);
        stack[depth++] = first;
        while (depth > 0) {
            const uint8_t value = stack[--depth];
            // Pixels beyond the frame are dropped but still counted, so the result can be larger
            // than the frame.
            if (produced < pixels.size()) pixels[produced] = value;
            ++produced;
        }
        // The new entry is the previous string plus the first pixel of this one. Once 4,096 codes
        // are defined the table stays as it is until a clear code.
        if (previous >= 0 && next < kMaxCodes) {
            prefix[next] = static_cast<uint16_t>(previous);
            suffix[next] = first;
            ++next;
            // The width grows as soon as the next free code no longer fits: at 512 from 9 bits to
            // 10. It stops at 12, the widest a code can be.
            if (next == (1u << codeSize) && codeSize < 12) ++codeSize;
        }
        previous = static_cast<int>(incoming);
    }
}

// `sizeBits` is the low three bits of a flags byte, so a table has from 2 (0) to 256 (7) entries,
// three bytes each.
std::vector<Rgb8> colourTable(std::span<const uint8_t> d, size_t at, unsigned sizeBits) {
    const size_t count = size_t{2} << sizeBits;
    need(d, at + 3 * count, "a GIF colour table");
    std::vector<Rgb8> table;
    for (size_t i = 0; i < count; ++i) table.push_back({d[at + 3 * i], d[at + 3 * i + 1], d[at + 3 * i + 2]});
    return table;
}

}  // namespace

// Walks the blocks after the header until the first image, which it decodes and returns; later
// images are not read. `at` is the offset of the next unread byte throughout, and each read is
// preceded by a need() that covers it.
IndexedPicture readGif(std::span<const uint8_t> d) {
    need(d, 13, "the GIF header");
    requirePictureSize(le16(d, 6), le16(d, 8));
    IndexedPicture picture;
    const uint8_t screenFlags = d[10];
    size_t at = 13;
    uint8_t background = 0;
    // The background index is taken only when there is a global table for it to point into;
    // otherwise it is 0.
    if (screenFlags & 0x80) {
        picture.palette = colourTable(d, at, screenFlags & 7);
        at += 3 * picture.palette.size();
        background = d[11];
    }
    // Filled before any pixel is decoded, so whatever the image leaves out or its data does not
    // reach keeps the background.
    picture.indices.assign(kPictureWidth * kPictureHeight, background);

    // Each pass moves past one block or ends, so the walk ends with the file.
    for (;;) {
        need(d, at + 1, "the GIF (no image in it)");
        const uint8_t kind = d[at];
        // The kind byte and a label byte come before the sub-blocks, hence at + 2.
        if (kind == 0x21) {
            need(d, at + 2, "a GIF extension");
            at = skipSubBlocks(d, at + 2);
        } else if (kind == 0x2C) {
            need(d, at + 10, "a GIF image descriptor");
            const size_t left = le16(d, at + 1), top = le16(d, at + 3);
            const size_t width = le16(d, at + 5), height = le16(d, at + 7);
            const uint8_t flags = d[at + 9];
            at += 10;
            // The sums are of 16-bit values in size_t and cannot wrap. Past this check the frame
            // holds at most 64,000 pixels and each of its rows falls inside the picture.
            if (left + width > kPictureWidth || top + height > kPictureHeight)
                throw InputError(bytePlace(at - 10), "the GIF's image (" + std::to_string(width) + " x " +
                                                         std::to_string(height) + " at " + std::to_string(left) +
                                                         ", " + std::to_string(top) +
                                                         ") lies outside its 320 x 200 screen");
            // An image's own table replaces the global one.
            if (flags & 0x80) {
                picture.palette = colourTable(d, at, flags & 7);
                at += 3 * picture.palette.size();
            }
            if (picture.palette.size() > 256) picture.palette.resize(256);
            if (picture.palette.empty()) picture.warnings.push_back("the GIF has no colour table; its colours are black");
            need(d, at + 1, "the GIF pixels");
            std::vector<uint8_t> frame(width * height);
            const size_t produced = decodeLzw(d, at + 1, d[at], frame);
            // Reached when an end code or an empty sub-block comes early; a file that breaks off
            // in the middle of the data throws instead.
            if (produced < frame.size())
                picture.warnings.push_back("the GIF's pixels end early; the rest show the background colour");
            const bool interlaced = (flags & 0x40) != 0;
            // Interlaced rows come in four passes: every 8th from 0, every
            // 8th from 4, every 4th from 2, every 2nd from 1.
            std::vector<size_t> rowOrder;
            // For 200 rows the passes give 25, 25, 50 and 100 rows, so row 25 of the stream goes
            // to row 4 of the image.
            if (interlaced) {
                for (const auto& [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
                    for (size_t y = start; y < height; y += step) rowOrder.push_back(y);
            }
            // Stops at the first row with no decoded pixel. With a width of 320 and 1,000 pixels
            // produced, rows 0 to 2 are copied whole and row 3 gets its first 40.
            for (size_t row = 0; row < height && row * width < produced; ++row) {
                const size_t y = top + (interlaced ? rowOrder[row] : row);
                if (y >= kPictureHeight) continue;
                for (size_t x = 0; x < width && left + x < kPictureWidth; ++x) {
                    if (row * width + x < produced)
                        picture.indices[y * kPictureWidth + left + x] = frame[row * width + x];
                }
            }
            return picture;
        } else if (kind == 0x3B) {
            throw InputError(bytePlace(at), "the GIF holds no image");
        } else {
            throw InputError(bytePlace(at), "damaged GIF (an unknown block)");
        }
    }
}

}  // namespace intro::authoring
