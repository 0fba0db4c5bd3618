// PNG pictures with a palette, read with libpng so that the palette and the
// indices stay as the author saved them.
#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

#include "authoring/common/input_error.h"
#include "authoring/picture/indexed.h"

namespace intro::authoring {

namespace {

struct MemoryReader {
    std::span<const uint8_t> file;
    size_t at = 0;
    std::string error;  // libpng's message when it gave up
};

void readFromMemory(png_structp png, png_bytep out, png_size_t count) {
    auto* r = static_cast<MemoryReader*>(png_get_io_ptr(png));
    if (count > r->file.size() - r->at) png_error(png, "the file ends early (truncated)");
    std::memcpy(out, r->file.data() + r->at, count);
    r->at += count;
}

void onError(png_structp png, png_const_charp message) {
    auto* r = static_cast<MemoryReader*>(png_get_io_ptr(png));
    r->error = message ? message : "unknown error";
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

uint32_t be32(std::span<const uint8_t> d, size_t at) {
    return uint32_t{d[at]} << 24 | uint32_t{d[at + 1]} << 16 | uint32_t{d[at + 2]} << 8 | d[at + 3];
}

// What libpng found. Nothing with a destructor is made between setjmp and
// a longjmp back to it: the index buffer is the caller's.
struct PngState {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int colourType = 0;
    png_color palette[256]{};
    int paletteCount = 0;
    std::vector<uint8_t>* indices = nullptr;  // filled when the picture is indexed
};

enum class Decoded { Damaged, PastLimits, NotIndexed, Indexed };

// libpng's message is in the reader when it gave up.
Decoded decode(png_structp png, png_infop info, PngState& s) {
    if (setjmp(png_jmpbuf(png))) return Decoded::Damaged;
    png_read_info(png, info);
    s.width = png_get_image_width(png, info);
    s.height = png_get_image_height(png, info);
    s.colourType = png_get_color_type(png, info);
    if (!withinPictureLimits(s.width, s.height)) return Decoded::PastLimits;
    if (s.colourType != PNG_COLOR_TYPE_PALETTE) return Decoded::NotIndexed;
    png_colorp entries = nullptr;
    png_get_PLTE(png, info, &entries, &s.paletteCount);
    if (s.paletteCount > 256) s.paletteCount = 256;
    for (int i = 0; i < s.paletteCount; ++i) s.palette[i] = entries[i];
    png_set_packing(png);  // 1, 2 and 4 bits a pixel become a byte each
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    s.indices->assign(size_t{s.width} * s.height, 0);
    for (int pass = 0; pass < passes; ++pass)
        for (size_t y = 0; y < s.height; ++y)
            png_read_row(png, s.indices->data() + y * s.width, nullptr);
    png_read_end(png, nullptr);
    return Decoded::Indexed;
}

}  // namespace

std::optional<IndexedPicture> readIndexedPng(std::span<const uint8_t> file) {
    MemoryReader reader{file, 0, {}};
    IndexedPicture picture;
    PngState state;
    state.indices = &picture.indices;

    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &reader, onError, onWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        if (png) png_destroy_read_struct(&png, nullptr, nullptr);
        throw InputError("", "out of memory reading the PNG");
    }
    png_set_read_fn(png, &reader, readFromMemory);
    const Decoded decoded = decode(png, info, state);
    png_destroy_read_struct(&png, &info, nullptr);

    if (decoded == Decoded::Damaged) throw InputError("", "damaged PNG (" + reader.error + ")");
    requirePictureLimits(state.width, state.height);
    if (decoded == Decoded::NotIndexed) return std::nullopt;
    picture.width = state.width;
    picture.height = state.height;
    for (int i = 0; i < state.paletteCount; ++i)
        picture.palette.push_back(
            {state.palette[i].red, state.palette[i].green, state.palette[i].blue});
    return picture;
}

std::optional<std::array<uint8_t, kPictureHeaderSize>> pngHeaderChunk(
    std::span<const uint8_t> file) {
    // Chunks after the 8-byte signature: length, type, data, CRC. Each step
    // moves forward by at least 12 bytes, so the walk ends.
    for (size_t at = 8; at + 12 <= file.size();) {
        const uint64_t length = be32(file, at);
        if (length > file.size() - at - 12) break;
        if (std::memcmp(file.data() + at + 4, "prHd", 4) == 0 && length == kPictureHeaderSize) {
            std::array<uint8_t, kPictureHeaderSize> header{};
            std::memcpy(header.data(), file.data() + at + 8, kPictureHeaderSize);
            return header;
        }
        if (std::memcmp(file.data() + at + 4, "IEND", 4) == 0) break;
        at += 12 + length;
    }
    return std::nullopt;
}

}  // namespace intro::authoring
