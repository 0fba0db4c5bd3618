// IFF pictures as Deluxe Paint, GrafX2 and Pro Motion save them (.lbm,
// .iff): a FORM of chunks, big-endian. BMHD gives the size, the number of
// bit planes, the masking and the compression; CMAP the palette; CAMG the
// Amiga display mode (extra half-bright doubles a 32-colour palette; HAM
// cannot be kept as indices); CRNG and CCRT the colour ranges the editor
// cycles; BODY the pixels, row by row: in an ILBM each row holds each plane
// in turn (then the mask plane, if any), each plane's row a whole number of
// 16-bit words; in a PBM (FORM PBM) one byte a pixel, rows of even length.
// ByteRun1 packs the BODY: a signed count n, then n + 1 bytes as they are
// (n >= 0) or one byte to be repeated 1 - n times (n < 0, -128 skipped).
//
// Every size in the file is checked against what is left of it, and the
// picture against the size limits from BMHD, before anything is decoded.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "authoring/common/input_error.h"
#include "authoring/picture/indexed.h"

namespace intro::authoring {

namespace {

// The display refreshes 70.086 times a second; a CRNG rate of 16,384 steps
// 60 times a second.
constexpr double kRefreshHz = 25175000.0 / (800 * 449);
constexpr double kCrngStepsPerSecondAtOne = 60.0 / 16384;
// Delays of 128 and more step every frame, as 0 and 1 do.
constexpr double kLongestDelay = 127;

[[noreturn]] void damaged(const std::string& why) { throw InputError("", "damaged ILBM (" + why + ")"); }

uint16_t be16(std::span<const uint8_t> d, size_t at) { return static_cast<uint16_t>(d[at] << 8 | d[at + 1]); }
uint32_t be32(std::span<const uint8_t> d, size_t at) {
    return uint32_t{d[at]} << 24 | uint32_t{d[at + 1]} << 16 | uint32_t{d[at + 2]} << 8 | d[at + 3];
}

std::string idOf(std::span<const uint8_t> d, size_t at) {
    std::string id(reinterpret_cast<const char*>(d.data() + at), 4);
    for (char& c : id)
        if (c < 0x20 || c > 0x7E) c = '?';
    return id;
}

uint8_t delayOf(double seconds) {
    return static_cast<uint8_t>(std::clamp(std::round(seconds * kRefreshHz), 1.0, kLongestDelay));
}

struct Header {
    size_t width = 0, height = 0;
    unsigned planes = 0, masking = 0, compression = 0;
};

// The BODY as rows of `rowBytes` bytes, `rows` of them, unpacked.
std::vector<uint8_t> unpackBody(std::span<const uint8_t> body, size_t size, unsigned compression) {
    if (compression == 0) {
        if (body.size() < size) damaged("its BODY holds " + std::to_string(body.size()) + " bytes of the " +
                                        std::to_string(size) + " its picture needs");
        return {body.begin(), body.begin() + static_cast<std::ptrdiff_t>(size)};
    }
    std::vector<uint8_t> out;
    out.reserve(size);
    size_t at = 0;
    while (out.size() < size) {
        if (at >= body.size()) damaged("its packed BODY ends before the picture does");
        const auto n = static_cast<int8_t>(body[at++]);
        if (n >= 0) {
            const size_t count = std::min<size_t>(size_t(n) + 1, size - out.size());
            if (body.size() - at < size_t(n) + 1) damaged("its packed BODY ends inside a run");
            out.insert(out.end(), body.begin() + static_cast<std::ptrdiff_t>(at),
                       body.begin() + static_cast<std::ptrdiff_t>(at + count));
            at += size_t(n) + 1;
        } else if (n != -128) {
            if (at >= body.size()) damaged("its packed BODY ends inside a run");
            out.insert(out.end(), std::min<size_t>(size_t(1 - n), size - out.size()), body[at++]);
        }
    }
    return out;
}

}  // namespace

IndexedPicture readIlbm(std::span<const uint8_t> file) {
    if (file.size() < 12) damaged("it is shorter than its FORM header");
    const bool chunky = std::memcmp(file.data() + 8, "PBM ", 4) == 0;
    if (!chunky && std::memcmp(file.data() + 8, "ILBM", 4) != 0)
        throw InputError("", "an IFF file of type " + idOf(file, 8) + ", not a picture (ILBM or PBM)");
    const size_t end = std::min<size_t>(file.size(), size_t{be32(file, 4)} + 8);

    IndexedPicture out;
    std::optional<Header> header;
    bool halfBright = false, haveBody = false;
    std::span<const uint8_t> body;
    for (size_t at = 12; at + 8 <= end;) {
        const std::string id = idOf(file, at);
        const size_t size = be32(file, at + 4);
        if (size > end - at - 8)
            damaged("its " + id + " chunk at byte " + std::to_string(at) + " runs past the end of the file");
        const std::span<const uint8_t> data = file.subspan(at + 8, size);
        if (id == "BMHD") {
            if (size < 20) damaged("its BMHD chunk holds " + std::to_string(size) + " bytes of 20");
            header = Header{be16(data, 0), be16(data, 2), data[8], data[9], data[10]};
        } else if (id == "CMAP") {
            out.palette.clear();
            for (size_t i = 0; i + 3 <= size && out.palette.size() < 256; i += 3)
                out.palette.push_back({data[i], data[i + 1], data[i + 2]});
        } else if (id == "CAMG" && size >= 4) {
            const uint32_t mode = be32(data, 0);
            if (mode & 0x800) throw InputError("", "a HAM picture, whose colours are not palette entries: save it "
                                                   "with a palette of its own");
            halfBright = (mode & 0x80) != 0;
        } else if (id == "CRNG") {
            if (size < 8) damaged("a CRNG chunk holds " + std::to_string(size) + " bytes of 8");
            const uint16_t rate = be16(data, 2), flags = be16(data, 4);
            if (data[6] < data[7]) {
                const bool on = (flags & 1) && rate > 0;
                out.cycles.push_back({data[6], data[7],
                                      delayOf(rate ? 1.0 / (rate * kCrngStepsPerSecondAtOne) : kLongestDelay),
                                      static_cast<uint8_t>(!on ? 2 : (flags & 2) ? 1 : 0)});
            }
        } else if (id == "CCRT") {
            if (size < 14) damaged("a CCRT chunk holds " + std::to_string(size) + " bytes of 14");
            const auto direction = static_cast<int16_t>(be16(data, 0));
            const double seconds = be32(data, 4) + be32(data, 8) / 1e6;
            if (data[2] < data[3])
                out.cycles.push_back({data[2], data[3], delayOf(seconds),
                                      static_cast<uint8_t>(direction == 0 ? 2 : direction > 0 ? 0 : 1)});
        } else if (id == "BODY" && !haveBody) {
            haveBody = true;
            body = data;
        }
        at += 8 + size + (size & 1);
    }
    if (!header) damaged("it has no BMHD chunk");
    if (!haveBody) damaged("it has no BODY chunk");
    requirePictureLimits(header->width, header->height);
    const unsigned planes = header->planes;
    if (chunky ? planes != 8 : (planes < 1 || planes > 8))
        throw InputError("", "an ILBM of " + std::to_string(planes) +
                                 " bit planes; this reads 1 to 8 (a PBM 8): save it with a palette of 256 "
                                 "colours or fewer");
    if (header->compression > 1)
        throw InputError("", "an ILBM compressed by method " + std::to_string(header->compression) +
                                 "; this reads none (0) and ByteRun1 (1)");
    if (chunky && header->masking == 1) throw InputError("", "a PBM with a mask plane, which this does not read");

    const size_t w = header->width, h = header->height;
    const size_t planeBytes = chunky ? w + (w & 1) : (w + 15) / 16 * 2;
    const size_t rowBytes = chunky ? planeBytes : planeBytes * (planes + (header->masking == 1 ? 1 : 0));
    const std::vector<uint8_t> rows = unpackBody(body, rowBytes * h, header->compression);
    out.width = w;
    out.height = h;
    out.indices.resize(w * h);
    for (size_t y = 0; y < h; ++y) {
        const uint8_t* row = rows.data() + y * rowBytes;
        uint8_t* line = out.indices.data() + y * w;
        if (chunky) {
            std::memcpy(line, row, w);
            continue;
        }
        for (unsigned p = 0; p < planes; ++p) {
            const uint8_t* plane = row + p * planeBytes;
            for (size_t x = 0; x < w; ++x) line[x] |= static_cast<uint8_t>((plane[x >> 3] >> (7 - (x & 7)) & 1) << p);
        }
    }

    if (out.palette.empty()) {
        const unsigned colours = 1u << planes;
        for (unsigned i = 0; i < colours; ++i) {
            const auto v = static_cast<uint8_t>(i * 255 / (colours - 1 ? colours - 1 : 1));
            out.palette.push_back({v, v, v});
        }
        out.warnings.push_back("it has no colour map (CMAP): greys stand in");
    }
    if (halfBright && out.palette.size() <= 32) {
        out.palette.resize(32);
        for (size_t i = 0; i < 32; ++i) {
            const Rgb8 c = out.palette[i];
            out.palette.push_back({static_cast<uint8_t>(c.r / 2), static_cast<uint8_t>(c.g / 2),
                                   static_cast<uint8_t>(c.b / 2)});
        }
    }
    return out;
}

}  // namespace intro::authoring
