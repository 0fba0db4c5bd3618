/*
 * Encodes a PictureBlock as a palette PNG in memory through libpng. pictureToPng prepares the
 * palette and, if needed, the header chunk, then hands them to encode, the one place libpng's
 * errors jump back to. The bytes collect in a vector through a write callback, and the libpng
 * structures are released before success or failure is reported.
 */
#include "authoring/picture/export.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <stdexcept>


namespace intro::authoring {

namespace {

void appendToVector(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void flushNothing(png_structp) {}

// False when libpng gave up. Plain data only across setjmp.
bool encode(png_structp png, png_infop info, const PictureBlock& block, png_color* palette,
            png_unknown_chunk* header) {
    // libpng reports an error by jumping back here, where setjmp then returns nonzero. The jump
    // runs no destructors, so objects that need one must stay in the caller.
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_IHDR(png, info, kPictureWidth, kPictureHeight, 8, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, palette, 256);
    // Has to come before png_write_info, which writes the chunk.
    if (header) {
        png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_ALWAYS, header->name, 1);
        png_set_unknown_chunks(png, info, header, 1);
    }
    png_write_info(png, info);
    png_bytep rows[kPictureHeight];
    for (size_t y = 0; y < kPictureHeight; ++y)
        rows[y] = const_cast<png_bytep>(block.data() + kPicturePixelsOffset + y * kPictureWidth);
    png_write_image(png, rows);
    png_write_end(png, info);
    return true;
}

}  // namespace

std::vector<uint8_t> pictureToPng(const PictureBlock& block) {
    png_color palette[256];
    for (size_t i = 0; i < 256; ++i) {
        // Levels above 63 cannot come from an image that passes its check;
        // they are kept to six bits so that the file says what the DAC shows.
        auto level = [&](size_t c) {
            const unsigned v = block[kPicturePaletteOffset + 3 * i + c] & 63u;
            // Repeating the top two bits at the bottom spreads 0 to 63 over 0 to 255: 32 becomes
            // 128 | 2 = 130, and 130 >> 2 is 32 again.
            return static_cast<png_byte>(v << 2 | v >> 4);
        };
        palette[i] = {level(0), level(1), level(2)};
    }
    png_unknown_chunk headerChunk{};
    const bool headerSet =
        std::any_of(block.begin(), block.begin() + kPictureHeaderSize, [](uint8_t b) { return b; });
    if (headerSet) {
        // Five bytes, to include the terminating zero of the name.
        std::copy_n("prHd", 5, reinterpret_cast<char*>(headerChunk.name));
        headerChunk.data = const_cast<png_bytep>(block.data());
        headerChunk.size = kPictureHeaderSize;
        headerChunk.location = PNG_HAVE_IHDR;
    }

    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // info is null if either creation failed, so this one test covers both.
    if (!info) {
        if (png) png_destroy_write_struct(&png, nullptr);
        throw std::bad_alloc();
    }
    png_set_write_fn(png, &out, appendToVector, flushNothing);
    const bool ok = encode(png, info, block, palette, headerSet ? &headerChunk : nullptr);
    png_destroy_write_struct(&png, &info);
    if (!ok) throw std::runtime_error("the picture could not be encoded as PNG");
    return out;
}

}  // namespace intro::authoring
