#include "authoring/project_picture.h"

#include <png.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "authoring/input_error.h"
#include "image/layout.h"

namespace intro::authoring {

using namespace layout;

namespace {

struct MemoryReader {
    const std::vector<uint8_t>* bytes;
    size_t at = 0;
};

void readFromMemory(png_structp png, png_bytep out, png_size_t count) {
    auto* r = static_cast<MemoryReader*>(png_get_io_ptr(png));
    if (r->at + count > r->bytes->size()) png_error(png, "the file ends too soon");
    std::memcpy(out, r->bytes->data() + r->at, count);
    r->at += count;
}

void writeToMemory(png_structp png, png_bytep data, png_size_t count) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + count);
}

void flushNothing(png_structp) {}

void pngError(png_structp png, png_const_charp message) {
    *static_cast<std::string*>(png_get_error_ptr(png)) = message;
    png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {}

}  // namespace

void loadPicture(const PictureInput& input, IntroImage& image) {
    std::ifstream in(input.file, std::ios::binary);
    if (!in) throw InputError("", "cannot be read");
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) throw InputError("", "not a PNG file");
    std::string error;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, pngError, pngWarning);
    png_infop info = png_create_info_struct(png);
    std::vector<uint8_t> pixels(kPicturePixelCount);
    std::vector<png_bytep> rows(kPictureHeight);
    std::array<uint8_t, kPaletteSize> palette{};
    MemoryReader reader{&bytes};
    std::string problem;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        throw InputError("", "not a readable PNG: " + error);
    }
    png_set_read_fn(png, &reader, readFromMemory);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
    png_colorp entries = nullptr;
    int count = 0;
    if (width != kPictureWidth || height != kPictureHeight) {
        problem = "the picture is " + std::to_string(width) + " x " + std::to_string(height) + ", not 320 x 200";
    } else if (png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE ||
               png_get_PLTE(png, info, &entries, &count) == 0) {
        problem = "only indexed (palette) PNG pictures can be read so far";
    } else {
        if (png_get_bit_depth(png, info) < 8) png_set_packing(png);
        for (int i = 0; i < count && i < 256; ++i) {
            palette[3 * i] = static_cast<uint8_t>(entries[i].red >> 2);
            palette[3 * i + 1] = static_cast<uint8_t>(entries[i].green >> 2);
            palette[3 * i + 2] = static_cast<uint8_t>(entries[i].blue >> 2);
        }
        for (size_t y = 0; y < kPictureHeight; ++y) rows[y] = pixels.data() + y * kPictureWidth;
        png_read_image(png, rows.data());
    }
    png_destroy_read_struct(&png, &info, nullptr);
    if (!problem.empty()) throw InputError("", problem);
    std::memset(image.bytes(kPictureHeader, 10).data(), 0, 10);
    std::memcpy(image.bytes(kPicturePalette, kPaletteSize).data(), palette.data(), kPaletteSize);
    std::memcpy(image.bytes(kPicturePixels, kPicturePixelCount).data(), pixels.data(), kPicturePixelCount);
}

std::vector<uint8_t> pictureToPng(const IntroImage& image) {
    std::vector<uint8_t> out;
    std::string error;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, pngError, pngWarning);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw InputError("", "cannot encode the picture: " + error);
    }
    png_set_write_fn(png, &out, writeToMemory, flushNothing);
    png_set_IHDR(png, info, kPictureWidth, kPictureHeight, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::array<png_color, 256> colours{};
    const auto level = [](uint8_t v) { return static_cast<png_byte>((v & 63) << 2 | (v & 63) >> 4); };
    for (size_t i = 0; i < 256; ++i) {
        colours[i].red = level(image.u8(kPicturePalette + 3 * i));
        colours[i].green = level(image.u8(kPicturePalette + 3 * i + 1));
        colours[i].blue = level(image.u8(kPicturePalette + 3 * i + 2));
    }
    png_set_PLTE(png, info, colours.data(), 256);
    png_write_info(png, info);
    const auto pixels = image.bytes(kPicturePixels, kPicturePixelCount);
    for (size_t y = 0; y < kPictureHeight; ++y)
        png_write_row(png, const_cast<png_bytep>(pixels.data() + y * kPictureWidth));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

}  // namespace intro::authoring
